#pragma once
// TFiscalObjectList: an owning list. Items are freed on removal, clearing and destruction.
// Add and Insert clear the sorted flag; Sort(comparer) sets it; FindObject is a binary search that
// needs a sorted list and returns the first of equal entries.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "fiscal/exception.h"

namespace fiscal {

inline constexpr const char* kMsgListaNaoOrdenada =
    "Lista de Objetos não foi ordenada por chamada ao método \"Sort\"";

template <class T>
class TFiscalObjectList {
 public:
  // Three-way comparer: negative, zero or positive like strcmp.
  using Comparer = std::function<int(const T&, const T&)>;

  TFiscalObjectList() = default;
  TFiscalObjectList(const TFiscalObjectList&) = delete;
  TFiscalObjectList& operator=(const TFiscalObjectList&) = delete;
  TFiscalObjectList(TFiscalObjectList&&) = default;
  TFiscalObjectList& operator=(TFiscalObjectList&&) = default;
  virtual ~TFiscalObjectList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Sorted() const { return sorted_; }

  // Takes ownership; returns the index of the new item.
  int Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    sorted_ = false;
    return Count() - 1;
  }
  // Convenience: creates, adds and returns a T.
  template <class... A>
  T& New(A&&... args) {
    Add(std::make_unique<T>(std::forward<A>(args)...));
    return *items_.back();
  }
  void Insert(int index, std::unique_ptr<T> item) {
    items_.insert(items_.begin() + checked(index, true), std::move(item));
    sorted_ = false;
  }
  // Frees the item at `index`.
  void Delete(int index) { items_.erase(items_.begin() + checked(index)); }
  // Frees `item` when it is in the list; returns its former index or -1.
  int Remove(const T* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }
  // Gives the item up without freeing it.
  std::unique_ptr<T> Extract(int index) {
    auto it = items_.begin() + checked(index);
    std::unique_ptr<T> out = std::move(*it);
    items_.erase(it);
    return out;
  }
  void Clear() { items_.clear(); }
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
  }

  T& operator[](int index) { return *items_[checked(index)]; }
  const T& operator[](int index) const { return *items_[checked(index)]; }
  T& Items(int index) { return (*this)[index]; }
  const T& Items(int index) const { return (*this)[index]; }
  T& First() { return (*this)[0]; }
  T& Last() { return (*this)[Count() - 1]; }

  // Stable sort, so equal entries keep their order.
  void Sort(const Comparer& cmp) {
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return cmp(*a, *b) < 0; });
    sorted_ = true;
  }

  // Index of the first entry equal to `item`, or -1. With `nearest`, a miss returns the index where
  // the item would be inserted (Count() when it sorts after every entry). Throws on an unsorted list.
  int FindObject(const T& item, const Comparer& cmp, bool nearest = false) const {
    if (!sorted_) throw EFiscalDFeException(kMsgListaNaoOrdenada);
    int lo = 0, hi = Count();
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (cmp(*items_[mid], item) < 0) lo = mid + 1; else hi = mid;
    }
    if (lo < Count() && cmp(*items_[lo], item) == 0) return lo;
    return nearest ? lo : -1;
  }

  // Range-for over T&.
  struct iterator {
    typename std::vector<std::unique_ptr<T>>::iterator it;
    T& operator*() const { return **it; }
    T* operator->() const { return it->get(); }
    iterator& operator++() { ++it; return *this; }
    bool operator!=(const iterator& o) const { return it != o.it; }
    bool operator==(const iterator& o) const { return it == o.it; }
  };
  struct const_iterator {
    typename std::vector<std::unique_ptr<T>>::const_iterator it;
    const T& operator*() const { return **it; }
    const T* operator->() const { return it->get(); }
    const_iterator& operator++() { ++it; return *this; }
    bool operator!=(const const_iterator& o) const { return it != o.it; }
    bool operator==(const const_iterator& o) const { return it == o.it; }
  };
  iterator begin() { return {items_.begin()}; }
  iterator end() { return {items_.end()}; }
  const_iterator begin() const { return {items_.begin()}; }
  const_iterator end() const { return {items_.end()}; }

 private:
  std::vector<std::unique_ptr<T>> items_;
  bool sorted_ = false;

  size_t checked(int index, bool allowEnd = false) const {
    if (index < 0 || index > Count() || (!allowEnd && index == Count()))
      throw EFiscalDFeException("Índice fora dos limites da lista (" + std::to_string(index) + ")");
    return static_cast<size_t>(index);
  }
};

}  // namespace fiscal
