#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <genicam/Pointer.h>
#include <kovra/EnumParameter.h>
#include <kovra/PixelTypeMapper.h>

#include "support/NodeMaps.h"
#include "support/Throws.h"

namespace Kovra {
namespace {

TEST(PixelTypeMapper, FindsTypesByNamesOfEitherGenerationInAnyCase) {
    const struct {
        const char* name;
        EPixelType type;
    } cases[] = {
        {"mono8", PixelType_Mono8},
        {"MONO8", PixelType_Mono8},
        {"Mono8s", PixelType_Mono8signed},
        {"Mono8signed", PixelType_Mono8signed},
        {"YUV422_8", PixelType_YUV422_YUYV_Packed},
        {"Error8", PixelType_Error8},
        {"Mono", PixelType_Undefined},
        {"", PixelType_Undefined},
        {nullptr, PixelType_Undefined},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(CPixelTypeMapper::GetKovraPixelTypeByName(row.name), row.type) << row.name;
    }
}

TEST(PixelTypeMapper, NamesATypeInTheGenerationAskedFor) {
    const struct {
        EPixelType type;
        int32_t version;
        const char* name;
    } cases[] = {
        {PixelType_RGB8Packed, SFNCVersion_Legacy, "RGB8Packed"},
        {PixelType_RGB8Packed, SFNCVersion_2_0, "RGB8"},
        {PixelType_Mono8, SFNCVersion_2_0, "Mono8"},
        {PixelType_Mono10p, SFNCVersion_Legacy, ""},
        {PixelType_YUV422_8_UYVY, SFNCVersion_Legacy, "YUV422Packed"},
        {PixelType_YCbCr444_8_Planar, SFNCVersion_2_0, ""},
        {PixelType_Mono8, 2, ""},
    };
    for (const auto& row : cases) {
        EXPECT_STREQ(CPixelTypeMapper::GetNameByPixelType(row.type, static_cast<SFNCVersion>(row.version)), row.name);
    }
}

class BoundPixelTypeMapper : public testing::Test {
protected:
    GenApi::IEnumeration* Node(const char* name) const { return GenApi::CEnumerationPtr(m_nodeMap->GetNode(name)); }

    const Kovra::Test::NodeMapPtr m_nodeMap = Kovra::Test::MakeNodeMap(R"(
        <Enumeration Name="Format">
            <EnumEntry Name="Mono12"><Value>1</Value></EnumEntry>
            <EnumEntry Name="Exotic"><Value>2</Value></EnumEntry>
            <Value>1</Value>
        </Enumeration>
        <Enumeration Name="Other"><EnumEntry Name="RGB8"><Value>1</Value></EnumEntry><Value>1</Value></Enumeration>)");
};

TEST_F(BoundPixelTypeMapper, AsksTheLatestNodeOnceForEachEntry) {
    struct WatchedNode : CEnumParameter {
        using CEnumParameter::CEnumParameter;
        GenApi::IEnumEntry* GetEntry(int64_t value) override {
            asked.push_back(value);
            return CEnumParameter::GetEntry(value);
        }
        std::vector<int64_t> asked;
    } node(Node("Format"));

    CPixelTypeMapper mapper(&node);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(mapper.GetKovraPixelTypeFromNodeValue(1), PixelType_Mono12);
        EXPECT_EQ(mapper.GetKovraPixelTypeFromNodeValue(2), PixelType_Undefined);
        EXPECT_EQ(mapper.GetKovraPixelTypeFromNodeValue(PixelType_Mono8), PixelType_Undefined);
    }
    // An unknown name is remembered too; a value without an entry is not.
    EXPECT_EQ(node.asked, (std::vector<int64_t>{1, 2, PixelType_Mono8, PixelType_Mono8}));

    mapper.SetPixelFormatEnumNode(Node("Other"));
    EXPECT_EQ(mapper.GetKovraPixelTypeFromNodeValue(1), PixelType_RGB8Packed);

    mapper.SetPixelFormatEnumNode(nullptr);
    EXPECT_FALSE(mapper.IsValid());
    EXPECT_THROWS_WITH(mapper.GetKovraPixelTypeFromNodeValue(1), RuntimeException, "SetPixeltypeEnumNode not called.");
}

TEST_F(BoundPixelTypeMapper, CopiesOutliveTheirSource) {
    std::optional<CPixelTypeMapper> source(std::in_place, Node("Format"));
    const CPixelTypeMapper copy(*source);
    CPixelTypeMapper assigned(Node("Other"));
    assigned = *source;
    assigned = std::as_const(assigned);
    source.reset();

    EXPECT_EQ(copy.GetKovraPixelTypeFromNodeValue(1), PixelType_Mono12);
    EXPECT_EQ(assigned.GetKovraPixelTypeFromNodeValue(1), PixelType_Mono12);
    assigned = CPixelTypeMapper();
    EXPECT_FALSE(assigned.IsValid());
}

}  // namespace
}  // namespace Kovra
