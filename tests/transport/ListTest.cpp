#include <iterator>
#include <memory>
#include <stdexcept>

#include <gmock/gmock.h>

#include <kovra/DeviceInfo.h>
#include <kovra/StaticDefectPixel.h>

#include "FakeLayer.h"

namespace Kovra::Test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::StrEq;
using testing::ThrowsMessage;

static_assert(std::random_access_iterator<DeviceInfoList::iterator>);
static_assert(std::random_access_iterator<DeviceInfoList::const_iterator>);
static_assert(!std::is_convertible_v<DeviceInfoList::const_iterator, DeviceInfoList::iterator>);

CDeviceInfo Numbered(const char* serialNumber) { return CDeviceInfo().SetSerialNumber(serialNumber); }

TEST(List, InsertingAndErasingAnswerTheRightPosition) {
    DeviceInfoList list;
    EXPECT_EQ(list.insert(list.end(), Numbered("b"))->GetSerialNumber(), "b");
    list.insert(0, Numbered("a"));
    list.insert(2, Numbered("d"));
    EXPECT_EQ(list.insert(list.begin() + 2, Numbered("c"))->GetSerialNumber(), "c");
    list.push_back(list.front());
    EXPECT_THAT(SerialNumbers(list), ElementsAre("a", "b", "c", "d", "a"));

    list.pop_back();
    list.erase(0);
    EXPECT_EQ(list.erase(list.begin())->GetSerialNumber(), "c");
    const auto afterLast = list.erase(list.end() - 1);
    EXPECT_TRUE(afterLast == std::as_const(list).end());
    list.assign(3, list.back());
    EXPECT_THAT(SerialNumbers(list), ElementsAre("c", "c", "c"));
}

TEST(List, AnEmptyListHasNullIteratorsEvenWithCapacity) {
    EXPECT_EQ(DeviceInfoList().capacity(), 0U);
    DeviceInfoList list(1);
    EXPECT_TRUE(list.erase(list.begin()) == DeviceInfoList::iterator());
    EXPECT_GE(list.capacity(), 1U);
    EXPECT_TRUE(list.begin() == DeviceInfoList::iterator() && list.end() == list.begin());
}

TEST(List, APlaceOutsideTheListThrowsAndChangesNothing) {
    DeviceInfoList two(2);
    DeviceInfoList none;
    const std::function<void()> mistakes[] = {
        [&] { two.at(2); },
        [&] { std::as_const(two)[2]; },
        [&] { two.erase(2); },
        [&] { two.erase(two.end()); },
        [&] { two.insert(3, CDeviceInfo()); },
        [&] { none.front(); },
        [&] { none.back(); },
        [&] { none.pop_back(); },
    };
    for (const auto& mistake : mistakes) {
        EXPECT_THAT(mistake, ThrowsMessage<std::out_of_range>(StrEq("invalid vector subscript")));
    }
    EXPECT_EQ(two.size(), 2U);
}

TEST(List, GrowthIsLimited) {
    DeviceInfoList list;
    EXPECT_EQ(list.max_size(), 0x0FFFFFFFFFFFFFFFU);
    EXPECT_EQ(StaticDefectPixelList().max_size(), 0x1FFFFFFFFFFFFFFFU);

    const auto tooLong = ThrowsMessage<std::length_error>(StrEq("vector too long"));
    EXPECT_THAT([&] { list.reserve(list.max_size() + 1); }, tooLong);
    EXPECT_THAT([&] { list.resize(list.max_size() + 1); }, tooLong);
    EXPECT_THAT([&] { list.assign(list.max_size() + 1, CDeviceInfo()); }, tooLong);
    EXPECT_THROW(list.reserve(list.max_size()), std::bad_alloc);
}

TEST(List, CopiesAreDeep) {
    DeviceInfoList first;
    first.push_back(Numbered("1"));
    const auto constructed = std::make_unique<DeviceInfoList>(first);
    DeviceInfoList assigned(3);
    assigned = first;
    assigned = std::as_const(assigned);

    first[0].SetSerialNumber("2");
    EXPECT_THAT(SerialNumbers(*constructed), ElementsAre("1"));
    EXPECT_THAT(SerialNumbers(assigned), ElementsAre("1"));
}

TEST(StaticDefectPixelList, GrowsWithZerosAndSortsByRowThenColumn) {
    StaticDefectPixelList pixels;
    for (const StaticDefectPixel pixel : {StaticDefectPixel{5, 1, 1}, {2, 3, 2}, {1, 1, 3}, {4, 3, 4}, {9, 9, 9}}) {
        pixels.push_back(pixel);
    }
    pixels.resize(4);
    pixels.resize(5);
    pixels.sort();
    EXPECT_THAT(pixels, ElementsAre(FieldsAre(0, 0, 0U), FieldsAre(1, 1, 3U), FieldsAre(5, 1, 1U), FieldsAre(2, 3, 2U),
                                    FieldsAre(4, 3, 4U)));
}

}  // namespace
}  // namespace Kovra::Test
