#pragma once

#include <cstddef>
#include <memory>

#include <genicam/Export.h>
#include <kovra/ListIterator.h>

namespace Kovra {

/// A sequence like std::vector whose storage only the library's own code touches, so that it can pass between
/// separately built programs and plug-ins. It exists for the element types of the library's named lists alone.
///
/// Unlike in a vector, every index and position is checked: one that is not in the list, and front(), back() or
/// pop_back() of an empty list, throw std::out_of_range. Growing beyond max_size() throws std::length_error. The
/// iterators of an empty list are null. One thread at a time may use a list.
template <class T>
class KOVRA_API TList {
public:
    using value_type = T;
    using size_type = size_t;
    using iterator = TListIterator<T>;
    using const_iterator = TListIterator<const T>;

    TList();
    explicit TList(size_t count);
    TList(const TList& other);
    TList& operator=(const TList& other);

    virtual ~TList();
    virtual void assign(size_t count, const T& element);
    virtual void clear();
    virtual void erase(size_t index);
    virtual iterator erase(iterator position);
    virtual const T& at(size_t index) const;
    virtual T& at(size_t index);
    virtual const T& back() const;
    virtual T& back();
    virtual const_iterator begin() const;
    virtual iterator begin();
    virtual size_t capacity() const;
    virtual const_iterator end() const;
    virtual iterator end();
    virtual const T& front() const;
    virtual T& front();
    virtual size_t max_size() const;
    virtual size_t size() const;
    virtual void insert(size_t index, const T& element);
    virtual iterator insert(iterator position, const T& element);
    virtual bool empty() const;
    virtual void pop_back();
    virtual void push_back(const T& element);
    virtual void resize(size_t count);
    virtual void reserve(size_t count);

    const T& operator[](size_t index) const;
    T& operator[](size_t index);

    /// A list on the heap is allocated and freed inside the library, whoever creates and deletes it.
    static void* operator new(size_t bytes);
    static void operator delete(void* memory);

private:
    class Storage;
    std::unique_ptr<Storage> m_storage;
};

}  // namespace Kovra
