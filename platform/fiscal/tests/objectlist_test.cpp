#include <gtest/gtest.h>

#include "fiscal/objectlist.h"

namespace {

struct Item {
  static inline int alive = 0;
  int key;
  explicit Item(int k) : key(k) { ++alive; }
  ~Item() { --alive; }
};

int byKey(const Item& a, const Item& b) { return a.key - b.key; }

TEST(FiscalObjectList, FreesItemsAndTracksSortedFlag) {
  {
    fiscal::TFiscalObjectList<Item> list;
    for (int k : {5, 1, 3, 3, 9}) list.New(k);
    EXPECT_EQ(Item::alive, 5);
    EXPECT_FALSE(list.Sorted());
    EXPECT_THROW(list.FindObject(Item(3), byKey), fiscal::EFiscalDFeException);
    try {
      list.FindObject(Item(3), byKey);
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Lista de Objetos não foi ordenada por chamada ao método \"Sort\"");
    }
    list.Sort(byKey);
    EXPECT_TRUE(list.Sorted());
    list.Delete(0);  // removal frees the item
    EXPECT_EQ(Item::alive, 4);
    auto extracted = list.Extract(0);  // extraction does not
    EXPECT_EQ(Item::alive, 4);
    list.Insert(0, std::move(extracted));
    EXPECT_FALSE(list.Sorted());
  }
  EXPECT_EQ(Item::alive, 0);  // destruction frees the rest
}

TEST(FiscalObjectList, FindObjectReturnsFirstOfEqualsOrNearest) {
  fiscal::TFiscalObjectList<Item> list;
  for (int k : {7, 3, 3, 3, 1, 9}) list.New(k);
  list.Sort(byKey);  // 1 3 3 3 7 9
  struct Case { int key; bool nearest; int expected; };
  for (Case c : {Case{3, false, 1}, Case{1, false, 0}, Case{9, false, 5}, Case{4, false, -1},
                 Case{4, true, 4}, Case{0, true, 0}, Case{10, true, 6}}) {
    EXPECT_EQ(list.FindObject(Item(c.key), byKey, c.nearest), c.expected) << "key " << c.key;
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
