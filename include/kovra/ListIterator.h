#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace Kovra {

/// The random-access iterator of TList: a pointer to an element.
template <class Element>
class TListIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<Element>;
    using difference_type = std::ptrdiff_t;
    using pointer = Element*;
    using reference = Element&;

    TListIterator() = default;
    explicit TListIterator(Element* element) : m_element(element) {}

    /// An iterator converts to a const_iterator.
    template <class Other, class = std::enable_if_t<std::is_same_v<const Other, Element>>>
    TListIterator(TListIterator<Other> other) : m_element(other.operator->()) {}

    Element& operator*() const { return *m_element; }
    Element* operator->() const { return m_element; }
    Element& operator[](difference_type offset) const { return m_element[offset]; }

    TListIterator& operator+=(difference_type distance) { return *this = *this + distance; }
    TListIterator& operator-=(difference_type distance) { return *this += -distance; }
    TListIterator& operator++() { return *this += 1; }
    TListIterator& operator--() { return *this -= 1; }
    TListIterator operator++(int) { return TListIterator(m_element++); }
    TListIterator operator--(int) { return TListIterator(m_element--); }

    friend TListIterator operator+(TListIterator it, difference_type n) { return TListIterator(it.m_element + n); }
    friend TListIterator operator+(difference_type n, TListIterator it) { return it + n; }
    friend TListIterator operator-(TListIterator it, difference_type n) { return it + -n; }
    friend difference_type operator-(TListIterator a, TListIterator b) { return a.m_element - b.m_element; }

    friend bool operator==(TListIterator a, TListIterator b) { return a.m_element == b.m_element; }
    friend bool operator!=(TListIterator a, TListIterator b) { return a.m_element != b.m_element; }
    friend bool operator<(TListIterator a, TListIterator b) { return a.m_element < b.m_element; }
    friend bool operator<=(TListIterator a, TListIterator b) { return a.m_element <= b.m_element; }
    friend bool operator>(TListIterator a, TListIterator b) { return a.m_element > b.m_element; }
    friend bool operator>=(TListIterator a, TListIterator b) { return a.m_element >= b.m_element; }

private:
    Element* m_element = nullptr;
};

}  // namespace Kovra
