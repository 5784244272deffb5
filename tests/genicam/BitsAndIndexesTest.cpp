// Masked integers, struct entries, indexed registers and indexed values: each behaviour is one table whose rows are
// the kinds.

#include <functional>
#include <limits>
#include <numeric>
#include <utility>

#include "Fixtures.h"

namespace Kovra::Test {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The loader refuses elements it does not know, so GenApi's own spelling, Endianess, has to stay.
const std::string kBig = "<Endianess>BigEndian</Endianess>";
const std::string kSigned = "<Sign>Signed</Sign>";

/// A StructReg of 2 big-endian bytes at address 0: N in bits 4 to 7 of the first byte, signed; Other and Third in the
/// lowest two bits.
const std::string kStruct = R"(
    <StructReg Comment="Two fields">
        <Address>0</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
        <StructEntry Name="N"><LSB>7</LSB><MSB>4</MSB><Sign>Signed</Sign></StructEntry>
        <pInvalidator>Cause</pInvalidator>
        <StructEntry Name="Other"><Bit>15</Bit></StructEntry>
        <StructEntry Name="Third"><Bit>14</Bit></StructEntry>
        <Endianess>BigEndian</Endianess>
    </StructReg>)";

/// The nodes that the rows refer to: an index of 3, an offset of 5, a register R of one byte at address 0, a
/// change Cause, and a port that swaps the byte order.
const std::string kAround = R"(
    <Integer Name="Sel"><Value>3</Value></Integer>
    <Integer Name="Step"><Value>5</Value></Integer>
    <Integer Name="Cause"/>
    <Port Name="Swapped"><SwapEndianess>Yes</SwapEndianess></Port>)" +
                            Reg("IntReg", "R", 1);

/// A masked register of \p length bytes at address 0.
std::string Masked(int length, const std::string& bits) { return Reg("MaskedIntReg", "N", length, bits); }

/// An IntReg N of one byte at \p address whose address also follows \p index.
std::string IndexedReg(const std::string& address, const std::string& index) {
    // The address is the fixed part plus index times offset. With Sel at 3, Address 2 and Offset 4
    // give 2 + 3 * 4 = 14, and a pOffset of Step gives 0 + 3 * 5 = 15. A pIndex with neither
    // counts in register lengths: 3 * 2 = 6 for a Length of 2.
    return "<IntReg Name='N'><Address>" + address + "</Address>" + index +
           "<Length>1</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>";
}

// Sel starts at 3, which picks R, so reads, writes and the range of N are those of that one-byte
// register. With Sel at 1 the value is the constant 10, and an index without an entry gives -1.
const std::string kIndexedInteger = R"(
    <Integer Name="N"><pIndex>Sel</pIndex>
        <ValueIndexed Index="1">10</ValueIndexed><pValueIndexed Index="3">R</pValueIndexed>
        <ValueDefault>-1</ValueDefault></Integer>)";

/// Nodes beside those of kAround, with the second port connected to the same memory.
class RowNodes : public DeviceNodes {
public:
    // The row's nodes come first, so that their lines are those of the description's first nodes.
    explicit RowNodes(const std::string& xml) : DeviceNodes(xml + kAround) { map->Connect(&port, "Swapped"); }
};

TEST(BitsAndIndexes, ReadTheirBitsAndPlaces) {
    // Little-endian registers count bits from the lowest, so 0x21, 0x43 form 0x4321, and bits 4 to
    // 11 are 0x32 = 50. Big-endian ones count from the highest bit of the first byte, so bits 8 to
    // 15 are the second byte, 0x34 = 52. Signed fields extend their top bit: the struct's 0xA is
    // 1010 in four bits, hence -6. The swapping port turns 0x12, 0x34 into 0x1234 = 4660 for a
    // register that is little-endian.
    const struct {
        const char* what;
        std::string xml;
        std::vector<std::pair<size_t, uint8_t>> bytes;
        const char* value;
    } cases[] = {
        {"bits 4 to 11, little-endian", Masked(4, "<LSB>4</LSB><MSB>11</MSB>"), {{0, 0x21}, {1, 0x43}}, "50"},
        {"bits 8 to 15, big-endian", Masked(4, kBig + "<LSB>15</LSB><MSB>8</MSB>"), {{0, 0x12}, {1, 0x34}}, "52"},
        {"one bit, little-endian", Masked(2, "<Bit>9</Bit>"), {{1, 0x02}}, "1"},
        {"bit 0 of a big-endian register is its highest", Masked(4, kBig + "<Bit>0</Bit>"), {{0, 0x80}}, "1"},
        {"signed bits", Masked(1, kSigned + "<LSB>0</LSB><MSB>3</MSB>"), {{0, 0xFE}}, "-2"},
        {"all 64 bits, signed",
         Masked(8, kSigned + "<LSB>0</LSB><MSB>63</MSB>"),
         {{0, 0xFE}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}, {4, 0xFF}, {5, 0xFF}, {6, 0xFF}, {7, 0xFF}},
         "-2"},
        {"a struct entry", kStruct, {{0, 0x0A}, {1, 0x01}}, "-6"},
        {"pIndex with an Offset", IndexedReg("2", "<pIndex Offset='4'>Sel</pIndex>"), {{14, 77}}, "77"},
        {"pIndex with a pOffset", IndexedReg("0", "<pIndex pOffset='Step'>Sel</pIndex>"), {{15, 7}}, "7"},
        {"pIndex by the length",
         "<IntReg Name='N'><pIndex>Sel</pIndex><Length>2</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>"
         "</IntReg>",
         {{6, 0x05}, {7, 0x01}},
         "261"},
        {"a formula inside the register",
         IndexedReg("1",
                    "<IntSwissKnife Name='Part'><pVariable Name='S'>Sel</pVariable><Formula>S * 2</Formula>"
                    "</IntSwissKnife>"),
         {{7, 9}},
         "9"},
        {"a formula inside a struct",
         "<StructReg Comment='c'><IntSwissKnife Name='Part'><pVariable Name='S'>Sel</pVariable><Formula>S + 1"
         "</Formula></IntSwissKnife><Length>1</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>"
         "<StructEntry Name='N'><LSB>0</LSB><MSB>7</MSB></StructEntry></StructReg>",
         {{4, 200}},
         "200"},
        {"an indexed integer", kIndexedInteger, {{0, 42}}, "42"},
        {"an indexed integer's default",
         "<Integer Name='N'><pIndex>Sel</pIndex><ValueIndexed Index='1'>10"
         "</ValueIndexed><ValueDefault>-1</ValueDefault></Integer>",
         {},
         "-1"},
        {"an indexed float",
         "<Float Name='N'><pIndex>Sel</pIndex><ValueIndexed Index='3'>2.5</ValueIndexed>"
         "<pValueDefault>Step</pValueDefault></Float>",
         {},
         "2.5"},
        {"a port that swaps the byte order",
         "<IntReg Name='N'><Address>0</Address><Length>2</Length><AccessMode>RO</AccessMode><pPort>Swapped</pPort>"
         "</IntReg>",
         {{0, 0x12}, {1, 0x34}},
         "4660"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        RowNodes nodes(row.xml);
        // The bytes go in before the first read of N, because a cached register would not notice a
        // later change of the memory.
        for (const auto& [address, byte] : row.bytes) {
            nodes.port.memory[address] = byte;
        }
        EXPECT_EQ(nodes.Value("N").ToString(), row.value);
    }
}

TEST(BitsAndIndexes, WriteOnlyTheirBitsAndPlaces) {
    // The bytes listed are those that end up different from 0xFF. Writing 0 to bits 4 to 11 clears
    // the upper half of byte 0 and the lower half of byte 1, leaving 0x0F and 0xF0. Writing -3,
    // which is 1101 in four bits, gives 0xFD. The write-only register cannot fetch its neighbours
    // first, so they go out as 0 and the byte becomes 0x02.
    const struct {
        const char* what;
        std::string xml;
        int64_t value;
        std::vector<std::pair<size_t, uint8_t>> bytes;
    } cases[] = {
        {"bits 4 to 11, little-endian", Masked(4, "<LSB>4</LSB><MSB>11</MSB>"), 0, {{0, 0x0F}, {1, 0xF0}}},
        {"bits 8 to 15, big-endian", Masked(4, kBig + "<LSB>15</LSB><MSB>8</MSB>"), 0x12, {{1, 0x12}}},
        {"signed bits", Masked(1, kSigned + "<LSB>0</LSB><MSB>3</MSB>"), -3, {{0, 0xFD}}},
        {"a write-only register, whose other bits cannot be told",
         "<MaskedIntReg Name='N'><Address>0</Address><Length>1</Length><AccessMode>WO</AccessMode>"
         "<pPort>Device</pPort><Bit>1</Bit></MaskedIntReg>",
         1,
         {{0, 0x02}}},
        {"a struct entry", kStruct, -6, {{0, 0xFA}}},
        {"pIndex with an Offset", IndexedReg("2", "<pIndex Offset='4'>Sel</pIndex>"), 7, {{14, 7}}},
        {"an indexed integer", kIndexedInteger, 9, {{0, 9}}},
        {"copies of the value",
         Reg("IntReg", "A", 1) + "<IntReg Name='B'><Address>1</Address><Length>1</Length><AccessMode>RW</AccessMode>"
                                 "<pPort>Device</pPort></IntReg>"
                                 "<Integer Name='N'><pValue>A</pValue><pValueCopy>B</pValueCopy></Integer>",
         5,
         {{0, 5}, {1, 5}}},
        {"a port that swaps the byte order",
         "<IntReg Name='N'><Address>0</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>Swapped</pPort>"
         "</IntReg>",
         0x1234,
         {{0, 0x12}, {1, 0x34}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        RowNodes nodes(row.xml);
        // With ones everywhere, a neighbouring bit that a write clears by mistake shows up. The
        // comparison below covers the 64 bytes as a whole, so a write to a wrong address fails
        // too.
        nodes.port.memory.assign(64, 0xFF);
        nodes.Integer("N") = row.value;

        std::vector<uint8_t> expected(64, 0xFF);
        for (const auto& [address, byte] : row.bytes) {
            expected[address] = byte;
        }
        EXPECT_EQ(nodes.port.memory, expected);
        // The write-only row cannot be read back. For the others the second argument of GetValue
        // goes around the cache, so the value comes from the memory and not from what was just
        // written.
        if (IsReadable(&nodes.Node("N"))) {
            EXPECT_EQ(nodes.Integer("N").GetValue(false, true), row.value);
        }
    }
}

TEST(BitsAndIndexes, RangeFollowsTheBitsUnlessTheDescriptionLimitsIt) {
    // A field of n bits spans 0 to 2^n - 1, or -2^(n-1) to 2^(n-1) - 1 if signed: four signed bits
    // give -8 to 7. For 64 unsigned bits the maximum stops at kMax, the largest value that int64_t
    // holds. An indexed integer takes the range of the register that its index picks, here one
    // byte.
    const struct {
        const char* what;
        std::string xml;
        int64_t min, max;
    } cases[] = {
        {"eight bits", Masked(4, "<LSB>4</LSB><MSB>11</MSB>"), 0, 255},
        {"four signed bits", Masked(1, kSigned + "<LSB>0</LSB><MSB>3</MSB>"), -8, 7},
        {"one bit", Masked(4, kBig + "<Bit>31</Bit>"), 0, 1},
        {"64 bits", Masked(8, "<LSB>0</LSB><MSB>63</MSB>"), 0, kMax},
        {"64 signed bits", Masked(8, kSigned + "<LSB>0</LSB><MSB>63</MSB>"), kMin, kMax},
        {"limits of its own", Masked(1, "<LSB>0</LSB><MSB>7</MSB><Min>2</Min><Max>100</Max>"), 2, 100},
        {"a struct entry", kStruct, -8, 7},
        {"an indexed integer on a register", kIndexedInteger, 0, 255},
        {"an indexed register", IndexedReg("2", "<pIndex Offset='4'>Sel</pIndex>"), 0, 255},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        RowNodes nodes(row.xml);
        IInteger& value = nodes.Integer("N");
        EXPECT_EQ(value.GetMin(), row.min);
        EXPECT_EQ(value.GetMax(), row.max);
        // At the ends of int64_t there is no value beyond to try, and computing one would
        // overflow.
        if (row.max < kMax) {
            EXPECT_THROW(value = row.max + 1, OutOfRangeException);
        }
        if (row.min > kMin) {
            EXPECT_THROW(value = row.min - 1, OutOfRangeException);
        }
    }

    // Not even an unverified write may spill into the bits beside.
    RowNodes nodes(Masked(4, "<LSB>4</LSB><MSB>11</MSB>"));
    // The field holds 0 to 255, so these are its nearest values outside. The write counter below
    // shows that they are refused before the port is touched.
    for (const int64_t beyond : {256, -1}) {
        EXPECT_THROW(nodes.Integer("N").SetValue(beyond, false), OutOfRangeException) << beyond;
    }
    EXPECT_EQ(nodes.port.writes, 0);
}

TEST(BitsAndIndexes, ACopyThatCannotTakeTheValueStopsTheWriteBeforeAnythingIsWritten) {
    // Address 8 keeps C clear of A, which starts at address 0.
    const auto copy = [](const char* access, int length) {
        return "<IntReg Name='C'><Address>8</Address><Length>" + std::to_string(length) + "</Length><AccessMode>" +
               access + "</AccessMode><pPort>Device</pPort></IntReg>";
    };
    const std::string n =
        Reg("IntReg", "A", 2) + "<Integer Name='N'><pValue>A</pValue><pValueCopy>C</pValueCopy></Integer>";
    // A itself has two bytes and could take 300, so the refusal comes from C alone: once by its
    // access mode, once by its one-byte range.
    const std::pair<std::string, const char*> cases[] = {
        {copy("RO", 2) + n, "Node 'N' cannot copy its value into node 'C', which is not writable"},
        {copy("RW", 1) + n, "Node 'N' cannot copy 300 into node 'C': it must lie from 0 to 255"},
    };
    for (const auto& [xml, refusal] : cases) {
        SCOPED_TRACE(xml);
        RowNodes nodes(xml);
        EXPECT_THROWS_WITH(nodes.Integer("N") = 300, GenericException, refusal);
        // A write to A ahead of the check on C would leave the two apart, so neither may have been
        // written.
        EXPECT_EQ(nodes.port.writes, 0);
        EXPECT_EQ(nodes.Integer("N")(), 0);
    }
}

TEST(BitsAndIndexes, EveryWidthInEitherOrderAndSignKeepsToItsBits) {
    for (int width = 1; width <= 64; ++width) {
        for (const bool bigEndian : {false, true}) {
            for (const bool isSigned : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << width << " bits, big-endian " << bigEndian << ", signed " << isSigned);
                // The lowest bits of a register of 8 bytes.
                const std::string bits = bigEndian ? kBig + "<LSB>63</LSB><MSB>" + std::to_string(64 - width) + "</MSB>"
                                                   : "<LSB>0</LSB><MSB>" + std::to_string(width - 1) + "</MSB>";
                // Big-endian numbering starts at the highest bit, so the lowest four bits are MSB
                // 60 to LSB 63 there, and LSB 0 to MSB 3 in little-endian. Both place the field at
                // the low end of the 64-bit word, so one mask serves both.
                RowNodes nodes(Masked(8, bits + (isSigned ? kSigned : "")));
                IInteger& value = nodes.Integer("N");
                // Shifting a 64-bit value by 64 is undefined, so the full width has a case of its
                // own. Width 4 gives 16 - 1 = 15.
                const uint64_t mask = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
                // For width 4 the signed maximum is 15 >> 1 = 7, and the minimum below is -7 - 1 =
                // -8. Masking with kMax matters at 64 unsigned bits, where it drops the top bit
                // that int64_t cannot show as a positive number.
                const int64_t max = isSigned ? static_cast<int64_t>(mask >> 1) : static_cast<int64_t>(mask & kMax);
                EXPECT_EQ(value.GetMin(), isSigned ? -max - 1 : 0);
                EXPECT_EQ(value.GetMax(), max);

                nodes.port.memory.assign(64, 0xFF);
                // A field full of ones is -1 if signed and the mask itself if not. At 64 unsigned
                // bits the cast makes the expected value -1 as well, although GetMax reports kMax.
                EXPECT_EQ(value.GetValue(false, true), isSigned ? -1 : static_cast<int64_t>(mask));
                for (const int64_t written : {value.GetMin(), max}) {
                    value = written;
                    EXPECT_EQ(value.GetValue(false, true), written);
                    uint64_t word = 0;
                    for (size_t i = 0; i < 8; ++i) {
                        // Builds the word independently of the register code: the lowest byte is
                        // memory[7] in big-endian order and memory[0] in little-endian.
                        word |= uint64_t{nodes.port.memory[bigEndian ? 7 - i : i]} << (8 * i);
                    }
                    // Bits outside the mask must still be the ones filled in above. Writing -8 to
                    // four signed bits leaves 0xF8 as the lowest byte.
                    EXPECT_EQ(word, ~mask | (static_cast<uint64_t>(written) & mask));
                }
            }
        }
    }
}

TEST(BitsAndIndexes, AWriteKeepsTheBitsThatAnotherMaskedRegisterOfTheSamePlaceWrote) {
    RowNodes nodes(Masked(1, "<Bit>0</Bit>") +
                   "<MaskedIntReg Name='Beside'><Length>1</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
                   "<Bit>1</Bit></MaskedIntReg>");
    // This read puts the byte into N's cache before Beside changes it. If the last write took its
    // neighbouring bits from that old copy, it would clear bit 1 and leave 1 instead of 3. Beside
    // gives no Address and still shares byte 0 with N.
    nodes.Integer("N")();
    nodes.Integer("Beside") = 1;
    nodes.Integer("N") = 1;
    EXPECT_EQ(nodes.port.memory[0], 3);
}

TEST(BitsAndIndexes, CacheAsTheirRegisterSays) {
    // A cached register goes to the port once, and its write takes the neighbouring bits from the
    // cache. Without a cache there are four reads: the three asked for, and one that the write
    // needs to keep the bits beside its own. WriteAround and IsSelfClearing drop the cached value
    // at the write, so the last read is the second to reach the port.
    const struct {
        const char* what;
        std::string xml;
        int reads;  // after a read, another read, a write and a last read
        bool cachedAfterWrite;
    } cases[] = {
        {"a masked register", Masked(4, "<Bit>3</Bit>"), 1, true},
        {"a masked register that is not cached", Masked(4, "<Bit>3</Bit><Cachable>NoCache</Cachable>"), 4, false},
        {"a masked register written around its cache", Masked(4, "<Bit>3</Bit><Cachable>WriteAround</Cachable>"), 2,
         false},
        {"a struct entry", kStruct, 1, true},
        {"an indexed register", IndexedReg("2", "<pIndex Offset='4'>Sel</pIndex>"), 1, true},
        {"a register that clears itself", Reg("IntReg", "N", 1, "<IsSelfClearing>Yes</IsSelfClearing>"), 2, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        RowNodes nodes(row.xml);
        IInteger& value = nodes.Integer("N");
        value();
        // Four reads mark the row without a cache, which has nothing valid to report.
        EXPECT_TRUE(value.IsValueCacheValid() || row.reads == 4);
        value();
        value = 1;
        EXPECT_EQ(value.IsValueCacheValid(), row.cachedAfterWrite);
        value();
        EXPECT_EQ(nodes.port.reads, row.reads);
    }
}

TEST(BitsAndIndexes, ForgetWhatTheirCausesChange) {
    // The rows are built before any RowNodes exists, so their changes find the nodes through this
    // pointer. It is captured by reference because each round sets it anew; a copy would stay
    // null.
    RowNodes* current = nullptr;
    const auto write = [&](const char* name, int64_t value) {
        return [=, &current] { current->Integer(name) = value; };
    };
    const struct {
        const char* what;
        std::string xml;
        std::function<void()> change;
    } cases[] = {
        {"a masked register's invalidator", Masked(4, "<Bit>3</Bit><pInvalidator>Cause</pInvalidator>"),
         write("Cause", 1)},
        {"the invalidator of a struct", kStruct, write("Cause", 1)},
        {"another entry of the struct", kStruct, write("Other", 1)},
        {"another masked register of the same place",
         Masked(4, "<Bit>3</Bit>") + "<MaskedIntReg Name='Beside'><Address>0</Address><Length>4</Length><AccessMode>RW"
                                     "</AccessMode><pPort>Device</pPort><Bit>5</Bit></MaskedIntReg>",
         write("Beside", 1)},
        {"a masked register's selector", Masked(4, "<Bit>3</Bit><pSelecting>Cause</pSelecting>"), write("Cause", 1)},
        {"the index of a register", IndexedReg("2", "<pIndex Offset='4'>Sel</pIndex>"), write("Sel", 4)},
        {"the index of an integer", kIndexedInteger, write("Sel", 1)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        RowNodes nodes(row.xml);
        current = &nodes;
        // Neighbouring bytes differ, so a moved index shows in the value. With Sel at 3 the
        // indexed register reads address 14, which holds 0x1E; with Sel at 4 it moves to 2 + 4 * 4
        // = 18, which holds 0x22 before the bytes are inverted.
        std::iota(nodes.port.memory.begin(), nodes.port.memory.end(), uint8_t{0x10});
        IInteger& value = nodes.Integer("N");
        int calls = 0;
        Register(nodes.Node("N"), [&](INode*) { ++calls; });
        const int64_t before = value();
        // Inverting the memory behind the nodes makes a cached value differ from a fresh one.
        // Until a cause changes, N must go on giving the old value and call nobody.
        for (uint8_t& byte : nodes.port.memory) {
            byte = static_cast<uint8_t>(~byte);
        }
        EXPECT_EQ(value(), before);
        EXPECT_EQ(calls, 0);

        row.change();
        // One change means one callback, even where the cause reaches N through a struct or an
        // index.
        EXPECT_EQ(calls, 1);
        // Comparing with a read around the cache shows that the plain read no longer gives the old
        // copy.
        EXPECT_EQ(value(), value.GetValue(false, true));
        EXPECT_NE(value(), before);
    }
}

TEST(Loader, TakesTheElementsThatChangeNoValueAndThoseOfIndexesAndCopies) {
    const std::string cases[] = {
        "<Integer Name='N'><pAlias>Sel</pAlias><pCastAlias>Sel</pCastAlias></Integer>",
        "<Integer Name='N'><Extension><Vendor><Any depth='2'><Deeper/></Any></Vendor></Extension></Integer>",
        "<Integer Name='N'><pValue>Sel</pValue><pValueCopy>Step</pValueCopy></Integer>",
        "<Float Name='N'><DisplayPrecision>3</DisplayPrecision><DisplayNotation>Fixed</DisplayNotation></Float>",
        "<Command Name='N'><pValue>Cause</pValue><CommandValue>1</CommandValue><IsSelfClearing>Yes</IsSelfClearing>"
        "<pError>Sel</pError><DocuURL>help.html</DocuURL><PollingTime>10</PollingTime></Command>",
        "<Integer Name='N'><IsLinear>Yes</IsLinear><ExposeStatic>No</ExposeStatic><ImposedAccessMode>RO"
        "</ImposedAccessMode><pSelected>Step</pSelected><pSelecting>Sel</pSelecting></Integer>",
        "<Port Name='N'><SwapEndianess>No</SwapEndianess></Port>",
        Reg("FloatReg", "N", 4, "<Sign>Unsigned</Sign><pIndex>Sel</pIndex>"),
        Reg("MaskedIntReg", "N", 4,
            "<Bit>0</Bit><Unit>px</Unit><Representation>Boolean</Representation>"
            "<PollingTime>10</PollingTime><Streamable>Yes</Streamable>"),
        "<StructReg Comment='c'><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device"
        "</pPort><StructEntry Name='N'><Bit>0</Bit><AccessMode>RW</AccessMode><Visibility>Guru</Visibility>"
        "<DisplayName>N</DisplayName></StructEntry></StructReg>",
    };
    // Loading happens in the constructor, so building the nodes is the whole check.
    for (const std::string& xml : cases) {
        EXPECT_NO_THROW(RowNodes nodes(xml)) << xml;
    }
    const RowNodes aliased(cases[0]);
    EXPECT_EQ(aliased.Node("N").GetAlias(), &aliased.Node("Sel"));
}

TEST(Loader, RefusesWhatNobodyDefinesByNameAndLine) {
    const std::pair<std::string, const char*> cases[] = {
        {"\n<Widget Name='N'/>", "The kind Widget of node 'N' in line 4"},
        {"<Integer Name='N'>\n<Colour>red</Colour></Integer>", "its property Colour in line 4 is not supported"},
        {"<Boolean Name='N'>\n<pIndex>Sel</pIndex></Boolean>", "its property pIndex in line 4 is not supported"},
        {"<Integer Name='N'>\n<IntSwissKnife Name='F'><Formula>1</Formula></IntSwissKnife></Integer>",
         "its property IntSwissKnife in line 4 is not supported"},
        {"<StructReg Comment='c'>\n<Colour/><StructEntry Name='N'><Bit>0</Bit></StructEntry></StructReg>",
         "'N' of the description is faulty: its property Colour in line 4"},
        {"<StructReg Comment='c'><StructEntry Name='N'>\n\n<Colour/></StructEntry></StructReg>",
         "its property Colour in line 5"},
        {"<StructReg Comment='c'><StructEntry/></StructReg>", "StructEntry in line 3 of the description has no Name"},
        {Masked(4, ""), "neither a Bit nor an LSB and an MSB"},
        {Masked(4, "<LSB>3</LSB>"), "neither a Bit nor an LSB and an MSB"},
        {Masked(4, "<Bit>32</Bit>"), "'N' cannot have its LSB 32 and its MSB 32 in 4 bytes"},
        {Masked(4, "<LSB>5</LSB><MSB>4</MSB>"), "cannot have its LSB 5 and its MSB 4"},
        {Masked(4, kBig + "<LSB>4</LSB><MSB>5</MSB>"), "cannot have its LSB 4 and its MSB 5"},
        {Masked(9, "<Bit>0</Bit>"), "'N' cannot have a length of 9"},
        {Masked(4, "<Bit>0</Bit><Sign>Both</Sign>"), "its Sign 'Both' is not a valid value (in line 3)"},
        {"<Integer Name='N'>\n<pIndex>Gone</pIndex></Integer>", "its pIndex 'Gone' names no node (in line 4)"},
        {"<Integer Name='N'><pIndex>Sel</pIndex><ValueIndexed>1</ValueIndexed></Integer>",
         "its ValueIndexed has no Index (in line 3)"},
        {"<Integer Name='N'><pIndex>Sel</pIndex><ValueIndexed Index='one'>1</ValueIndexed></Integer>",
         "is not a valid value"},
        {IndexedReg("0", "<pIndex pOffset='Gone'>Sel</pIndex>"), "its pIndex 'Gone' names no node"},
        {"<Integer Name='N'><pValueCopy>M</pValueCopy></Integer><Integer Name='M'><pValue>N</pValue></Integer>",
         "reference cycle"},
        {"<Port Name='N'><SwapEndianess>Maybe</SwapEndianess></Port>",
         "its SwapEndianess 'Maybe' is not a valid value (in line 3)"},
        {"<Integer Name='N'><Value>1\n<Colour/></Value></Integer>",
         "The element Colour in line 4, inside the property Value, is not supported"},
        {"<StructReg Comment='c'><Length>\n<Colour><Red/></Colour>1</Length><StructEntry Name='N'><Bit>0</Bit>"
         "</StructEntry></StructReg>",
         "The element Colour in line 4, inside the property Length, is not supported"},
        {"<Integer Name='N'><pIndex>Sel</pIndex><ValueIndexed Index='3'>1</ValueIndexed>\n"
         "<pValueIndexed Index='3'>Step</pValueIndexed></Integer>",
         "its pValueIndexed in line 4 gives a value for the Index 3 once more"},
    };
    for (const auto& row : cases) {
        EXPECT_THROWS_WITH(RowNodes nodes(row.first), RuntimeException, row.second) << row.first;
    }
}

TEST(BitsAndIndexes, RefuseAnAddressBeyondWhatAnIntegerHolds) {
    // The first two products are 2^62 * 4 = 2^64 and its negative, which would wrap to 0 and
    // quietly address the start of the memory. In the third row the product is 1 and the sum
    // overflows: 2^63 - 1 + 1. In the last, 2 * (2^63 - 1) would wrap to -2.
    const std::string cases[] = {
        "<Integer Name='I'><Value>0x4000000000000000</Value></Integer>" +
            IndexedReg("0", "<pIndex Offset='4'>I</pIndex>"),
        "<Integer Name='I'><Value>-4611686018427387904</Value></Integer>" +
            IndexedReg("0", "<pIndex Offset='4'>I</pIndex>"),
        "<Integer Name='I'><Value>1</Value></Integer>" +
            IndexedReg("0x7FFFFFFFFFFFFFFF", "<pIndex Offset='1'>I</pIndex>"),
        "<Integer Name='I'><Value>2</Value></Integer><Integer Name='O'><Value>0x7FFFFFFFFFFFFFFF</Value></Integer>" +
            IndexedReg("0", "<pIndex pOffset='O'>I</pIndex>"),
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        // Loading succeeds, because the index is a node whose value may change; the refusal comes
        // when the address is needed.
        RowNodes nodes(xml);
        EXPECT_THROWS_WITH(nodes.As<IRegister>("N").GetAddress(), OutOfRangeException,
                           "The address of register 'N' lies beyond");
        EXPECT_THROWS_WITH(nodes.Integer("N")(), OutOfRangeException, "The address of register 'N' lies beyond");
        EXPECT_EQ(nodes.port.reads, 0);
    }
    // Below 0 is no overflow: an index may count backwards.
    const RowNodes backwards("<Integer Name='I'><Value>-1</Value></Integer>" +
                             IndexedReg("2", "<pIndex Offset='1'>I</pIndex>"));
    // The index lowers the fixed part: 2 + -1 * 1 = 1.
    EXPECT_EQ(backwards.As<IRegister>("N").GetAddress(), 1);
}

}  // namespace
}  // namespace Kovra::Test
