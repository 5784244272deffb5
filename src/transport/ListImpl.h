/*
 * Implements a list as a vector behind a pointer, with checks on indexes and counts. Element
 * access goes through Storage::Element() or InsertionPoint(), while resize(), reserve() and
 * assign() pass their count through CheckedCount() first. Iterators are built from the address of
 * the first element, so they do not survive a reallocation; the iterator overloads of insert() and
 * erase() therefore work with an offset and build a new iterator afterwards.
 */
#pragma once

// The members of TList. A list of a new element type declares `extern template class TList<Element>;` in its public
// header; one source file includes this header and says `template class TList<Element>;`.

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include <kovra/List.h>

namespace Kovra {

/// The vector behind a list, with the checks that it does not make itself or reports in other words.
template <class T>
class __attribute__((visibility("hidden"))) TList<T>::Storage : public std::vector<T> {
public:
    // Derived from the address space, not from the vector: 16-byte elements on a 64-bit platform
    // give 2^60 - 1. TList::max_size() reports this figure.
    static constexpr size_t kMaxSize = SIZE_MAX / sizeof(T);

    // With 16-byte elements on a 64-bit platform, a count of -1 turned into size_t throws
    // length_error, while 2^59 passes the first test and ends in bad_alloc.
    size_t CheckedCount(size_t count) const {
        if (count > kMaxSize) {
            throw std::length_error("vector too long");
        }
        // The vector's own limit is lower, but no memory is that large either.
        if (count > this->max_size()) {
            throw std::bad_alloc();
        }
        return count;
    }

    auto Element(size_t index) { return this->begin() + Offset(index, this->size()); }
    // Allows one position more than Element(): in a list of 3, index 3 inserts at the end, whereas
    // Element(3) throws.
    auto InsertionPoint(size_t index) { return this->begin() + Offset(index, this->size() + 1); }

    // Null for an empty list, even if the vector still has capacity.
    T* First() { return this->empty() ? nullptr : this->data(); }

private:
    static std::ptrdiff_t Offset(size_t index, size_t limit) {
        if (index >= limit) {
            throw std::out_of_range("invalid vector subscript");
        }
        return static_cast<std::ptrdiff_t>(index);
    }
};

// clang-format off
template <class T> TList<T>::TList() : m_storage(std::make_unique<Storage>()) {}
// Delegating means that the object counts as constructed when resize() throws, so its destructor
// runs and frees the storage.
template <class T> TList<T>::TList(size_t count) : TList() { TList::resize(count); }
template <class T> TList<T>::TList(const TList& other) : m_storage(std::make_unique<Storage>(*other.m_storage)) {}
template <class T> TList<T>::~TList() = default;

template <class T> void* TList<T>::operator new(size_t bytes) { return ::operator new(bytes); }
template <class T> void TList<T>::operator delete(void* memory) { ::operator delete(memory); }

template <class T> size_t TList<T>::size() const { return m_storage->size(); }
template <class T> size_t TList<T>::capacity() const { return m_storage->capacity(); }
template <class T> size_t TList<T>::max_size() const { return Storage::kMaxSize; }
template <class T> bool TList<T>::empty() const { return m_storage->empty(); }

// A const unique_ptr still gives access to a non-const Storage, which is why const members can
// call Element() and First().
template <class T> const T& TList<T>::at(size_t index) const { return *m_storage->Element(index); }
template <class T> T& TList<T>::at(size_t index) { return *m_storage->Element(index); }
template <class T> const T& TList<T>::operator[](size_t index) const { return at(index); }
template <class T> T& TList<T>::operator[](size_t index) { return at(index); }
template <class T> const T& TList<T>::front() const { return at(0); }
template <class T> T& TList<T>::front() { return at(0); }
// In an empty list size() - 1 wraps round to SIZE_MAX, which the index check turns into
// out_of_range. pop_back() relies on the same effect.
template <class T> const T& TList<T>::back() const { return at(size() - 1); }
template <class T> T& TList<T>::back() { return at(size() - 1); }

template <class T> auto TList<T>::begin() const -> const_iterator { return const_iterator(m_storage->First()); }
template <class T> auto TList<T>::begin() -> iterator { return iterator(m_storage->First()); }
template <class T> auto TList<T>::end() const -> const_iterator { return begin() + std::ssize(*m_storage); }
template <class T> auto TList<T>::end() -> iterator { return begin() + std::ssize(*m_storage); }

template <class T> void TList<T>::clear() { m_storage->clear(); }
template <class T> void TList<T>::erase(size_t index) { m_storage->erase(m_storage->Element(index)); }
template <class T> void TList<T>::pop_back() { erase(size() - 1); }
template <class T> void TList<T>::push_back(const T& element) { m_storage->push_back(element); }
template <class T> void TList<T>::resize(size_t count) { m_storage->resize(m_storage->CheckedCount(count)); }
template <class T> void TList<T>::reserve(size_t count) { m_storage->reserve(m_storage->CheckedCount(count)); }
// clang-format on

template <class T>
TList<T>& TList<T>::operator=(const TList& other) {
    if (this != &other) {
        *m_storage = *other.m_storage;
    }
    return *this;
}

template <class T>
void TList<T>::assign(size_t count, const T& element) {
    // The copy allows the element to be one of the list's own.
    m_storage->assign(m_storage->CheckedCount(count), T(element));
}

template <class T>
void TList<T>::insert(size_t index, const T& element) {
    m_storage->insert(m_storage->InsertionPoint(index), element);
}

template <class T>
auto TList<T>::insert(iterator position, const T& element) -> iterator {
    // Taken before the insertion, which may move the elements and invalidate the position. A
    // position before begin() becomes a huge index and is refused.
    const std::ptrdiff_t offset = position - begin();
    insert(static_cast<size_t>(offset), element);
    return begin() + offset;
}

template <class T>
auto TList<T>::erase(iterator position) -> iterator {
    // Erasing end() throws, because its offset equals the size. Otherwise the result points to the
    // element after the erased one, or is end().
    const std::ptrdiff_t offset = position - begin();
    erase(static_cast<size_t>(offset));
    return begin() + offset;
}

}  // namespace Kovra
