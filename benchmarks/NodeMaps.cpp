#include "support/NodeMaps.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <genicam/GenICam.h>

#include "CameraDescription.h"
#include "Heap.h"
#include "Ratio.h"
#include "support/UntouchedBytes.h"
#include "support/ZipArchive.h"

namespace Kovra::Bench {
namespace {

using Test::GenerateDescription;
using Test::LoadNodeMap;

std::string DescriptionFor(const benchmark::State& state) {
    return GenerateDescription(static_cast<int>(state.range(0)));
}

// 0 stands for the camera set's features, any other number for that many generated ones.
std::string AnyDescriptionFor(const benchmark::State& state) {
    return state.range(0) == 0 ? DescribeCamera() : DescriptionFor(state);
}

/// Features in the shape of a camera's registers: bits and struct entries that share registers, registers that a
/// selector moves, values that it picks, aliases and vendors' extensions: \p groups of seven nodes. Feature0 is a
/// masked integer.
std::string DescribeRegisters(int groups) {
    std::string nodes =
        R"(<Port Name="Device"/><Integer Name="Selector"><Value>1</Value><Min>0</Min><Max>3</Max></Integer>
)";
    const auto registerAt = [](int feature) {
        return "<Address>" + std::to_string(0x10000 + 16 * feature) +
               "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>";
    };
    for (int i = 0; i < 4 * groups; i += 4) {
        const std::string name = "Feature" + std::to_string(i);
        const std::string next = "Feature" + std::to_string(i + 1);
        nodes += Test::DescribeFeature(
            "MaskedIntReg", name,
            registerAt(i) +
                "<pInvalidator>Selector</pInvalidator><LSB>15</LSB><MSB>8</MSB><Sign>Unsigned</Sign>"
                "<Endianess>BigEndian</Endianess><Extension><Vendor Version='2'><Any/></Vendor></Extension>");
        nodes += "<StructReg Comment='Flags'>" + registerAt(i + 1) + "<Endianess>BigEndian</Endianess>";
        for (int bit = 0; bit < 4; ++bit) {
            nodes += "<StructEntry Name='" + next + "_" + std::to_string(bit) + "'><Bit>" + std::to_string(bit) +
                     "</Bit></StructEntry>";
        }
        nodes += "</StructReg>\n";
        nodes += Test::DescribeFeature("IntReg", "Feature" + std::to_string(i + 2),
                                       registerAt(i + 2) + "<pIndex Offset='4'>Selector</pIndex>");
        nodes += Test::DescribeFeature("Integer", "Feature" + std::to_string(i + 3),
                                       "<pIndex>Selector</pIndex><ValueIndexed Index='0'>10</ValueIndexed>"
                                       "<pValueIndexed Index='1'>" +
                                           name + "</pValueIndexed><ValueDefault>0</ValueDefault><pAlias>" + name +
                                           "</pAlias>");
    }
    return Test::MakeDescription(nodes);
}

// The baseline of loading: tinyxml2's parse of the whole document, which builds no node.
void Parse(benchmark::State& state, const std::string& description) {
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        benchmark::DoNotOptimize(document.Parse(description.data(), description.size()));
    }
}

void Load(benchmark::State& state, const std::string& description) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadNodeMap(description));
    }
}

void ParseDescription(benchmark::State& state) { Parse(state, AnyDescriptionFor(state)); }
void LoadDescription(benchmark::State& state) { Load(state, AnyDescriptionFor(state)); }

std::string RegistersFor(const benchmark::State& state) { return DescribeRegisters(static_cast<int>(state.range(0))); }
void ParseRegisterDescription(benchmark::State& state) { Parse(state, RegistersFor(state)); }
void LoadRegisterDescription(benchmark::State& state) { Load(state, RegistersFor(state)); }

void LoadZippedDescription(benchmark::State& state) {
    const std::string archive = Test::Zip({{"description.xml", AnyDescriptionFor(state)}});
    for (auto _ : state) {
        const GenApi::CNodeMapFactory factory(GenApi::ContentKind::ZippedXml, archive.data(), archive.size());
        benchmark::DoNotOptimize(Test::NodeMapPtr(factory.CreateNodeMap()));
    }
}

// The feature is an integer near the end of the map, where a scan would find it last.
GenICam::gcstring LateInteger(const benchmark::State& state) { return "Feature" + std::to_string(state.range(0) - 8); }

void FindNode(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadNodeMap(DescriptionFor(state));
    const GenICam::gcstring name = LateInteger(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->GetNode(name));
    }
}

void FindCameraNode(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadNodeMap(DescribeCamera());
    const GenICam::gcstring name = kCameraFloat;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->GetNode(name));
    }
}

// The name is hidden from the optimiser, which could otherwise measure a literal once and for all.
void FindCameraNodeByCString(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadNodeMap(DescribeCamera());
    for (auto _ : state) {
        const char* name = kCameraFloat;
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(map->GetNode(name));
    }
}

void WriteNode(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadNodeMap(DescriptionFor(state));
    const GenApi::CIntegerPtr node = map->GetNode(LateInteger(state));
    for (auto _ : state) {
        node->SetValue(32);
    }
}

// Feature5 is a formula of Feature0 alone, so that reading it costs one read of that integer and the arithmetic. A
// formula that were parsed again on each read would cost many times that.
void ReadNode(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadNodeMap(GenerateDescription(80));
    const GenApi::CIntegerPtr node = map->GetNode(state.range(0) == 0 ? "Feature0" : "Feature5");
    for (auto _ : state) {
        benchmark::DoNotOptimize(node->GetValue());
    }
}

/// Memory of zeros, which answers at once.
class ZeroPort : public GenApi::CPortImpl {
public:
    void Read(void* buffer, int64_t, int64_t length) override { std::memset(buffer, 0, static_cast<size_t>(length)); }
    void Write(const void*, int64_t, int64_t) override {}
};

// Feature0 is a masked integer, whose register is cached after the first read: what the read costs beyond a plain
// integer's is finding its bits.
void ReadMaskedNode(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadNodeMap(DescribeRegisters(10));
    ZeroPort port;
    map->Connect(&port, "Device");
    const GenApi::CIntegerPtr node = map->GetNode("Feature0");
    for (auto _ : state) {
        benchmark::DoNotOptimize(node->GetValue());
    }
}

// Converters of Feature0 as cameras describe an exposure or a gain: the integer one as most are, of pValue alone, the
// float one with a variable, whose access mode the reading works out too.
void ReadConvertedNode(benchmark::State& state) {
    std::string description = GenerateDescription(80);
    description.insert(description.rfind("</RegisterDescription>"),
                       "<IntConverter Name='IntConverted'><pValue>Feature0</pValue>"
                       "<FormulaTo>FROM * 4.0</FormulaTo><FormulaFrom>TO / 4.0</FormulaFrom></IntConverter>"
                       "<Converter Name='Converted'><pVariable Name='K'>Feature1</pVariable><pValue>Feature0</pValue>"
                       "<FormulaTo>ROUND(FROM * 1.25E2 - K)</FormulaTo><FormulaFrom>(TO + K) / 1.25E2</FormulaFrom>"
                       "</Converter>");
    const Test::NodeMapPtr map = LoadNodeMap(description);
    GenApi::INode* const node = map->GetNode(state.range(0) == 0 ? "IntConverted" : "Converted");
    const GenApi::CIntegerPtr integer = node;
    const GenApi::CFloatPtr real = node;
    for (auto _ : state) {
        if (integer) {
            benchmark::DoNotOptimize(integer->GetValue());
        } else {
            benchmark::DoNotOptimize(real->GetValue());
        }
    }
}

BENCHMARK(ParseDescription)->ArgName("features")->Arg(0)->Arg(1000)->Arg(8000);
BENCHMARK(ParseRegisterDescription)->ArgName("groups")->Arg(1000);
BENCHMARK(LoadRegisterDescription)->ArgName("groups")->Arg(1000);
BENCHMARK(ReadMaskedNode);
BENCHMARK(LoadDescription)->ArgName("features")->Arg(0)->Arg(1000)->Arg(8000);
BENCHMARK(LoadZippedDescription)->ArgName("features")->Arg(0)->Arg(1000)->Arg(8000);
BENCHMARK(FindNode)->Arg(80)->Arg(8000);
BENCHMARK(FindCameraNode);
BENCHMARK(FindCameraNodeByCString);
BENCHMARK(WriteNode)->Arg(80)->Arg(8000);
BENCHMARK(ReadNode)->ArgName("formula")->Arg(0)->Arg(1);
BENCHMARK(ReadConvertedNode)->ArgName("float")->Arg(0)->Arg(1);

// The heap of a map that another library builds from a description of 8,000 features.
constexpr double kPeersHeap = 12e6;

double HeldByMapOf8000Features() {
    const std::string description = GenerateDescription(8000);
    const HeapMeasurement heap;
    const Test::NodeMapPtr map = LoadNodeMap(description);
    return static_cast<double>(heap.Held()) / kPeersHeap;
}

/// The peak of the heap while \p load refuses a file of \p size bytes, over twice that size and a constant.
template <class Load>
double PeakRefusing(size_t size, const Load& load) {
    const HeapMeasurement heap;
    try {
        load();
    } catch (const GenICam::GenericException&) {
        return static_cast<double>(heap.Peak()) / static_cast<double>(2 * size + (size_t{1} << 20));
    }
    std::fprintf(stderr, "The file was not refused\n");
    std::abort();
}

double PeakRefusingAnArchiveThatStates64MiB() {
    const std::string archive =
        Test::StatingSize(Test::Zip({{"description.xml", Test::MakeDescription("")}}), 64 << 20);
    return PeakRefusing(archive.size(), [&] {
        const GenApi::CNodeMapFactory factory(GenApi::ContentKind::ZippedXml, archive.data(), archive.size());
        Test::NodeMapPtr(factory.CreateNodeMap());
    });
}

double PeakRefusingADescriptionOver2GiB() {
    const Test::UntouchedBytes description((size_t{2} << 30) + 1);
    return PeakRefusing(description.Size(), [&] {
        const GenApi::CNodeMapFactory factory(GenApi::ContentKind::Xml, description.Data(), description.Size());
        Test::NodeMapPtr(factory.CreateNodeMap());
    });
}

double PeakRefusing8000FeaturesCutShort() {
    std::string description = GenerateDescription(8000);
    description.resize(description.rfind("</RegisterDescription>"));
    return PeakRefusing(description.size(), [&] { LoadNodeMap(description); });
}

const Figure kFigures[] = {
    {"Heap held by a map of 8,000 features / 12 MB, another library's", HeldByMapOf8000Features, 1.0},
    {"Peak heap refusing an archive that states 64 MiB / twice its size and 1 MiB",
     PeakRefusingAnArchiveThatStates64MiB, 1.0},
    {"Peak heap refusing a description over 2 GiB / twice its size and 1 MiB", PeakRefusingADescriptionOver2GiB, 1.0},
    {"Peak heap refusing 8,000 features cut short / twice their size and 1 MiB", PeakRefusing8000FeaturesCutShort},
};

const Ratio kRatios[] = {
    {"Loading 1,000 features / a bare parse of their XML", "LoadDescription/features:1000",
     "ParseDescription/features:1000", 1.0},
    {"Loading 1,000 zipped features / a bare parse of their XML", "LoadZippedDescription/features:1000",
     "ParseDescription/features:1000", 1.0},
    {"Loading the camera set's features / a bare parse of their XML", "LoadDescription/features:0",
     "ParseDescription/features:0", 1.0},
    {"Loading the camera set's features zipped / a bare parse of their XML", "LoadZippedDescription/features:0",
     "ParseDescription/features:0", 1.0},
    {"Loading 8,000 features / a bare parse of their XML", "LoadDescription/features:8000",
     "ParseDescription/features:8000", 1.0},
    {"Loading 8,000 zipped features / a bare parse of their XML", "LoadZippedDescription/features:8000",
     "ParseDescription/features:8000", 1.0},
    {"Loading 8,000 features / 1,000 (linear is 8)", "LoadDescription/features:8000", "LoadDescription/features:1000",
     12.0},
    {"Finding a node among 8,000 / among 80", "FindNode/8000", "FindNode/80", 2.0},
    {"Finding a camera's node by a C string / by a prepared name", "FindCameraNodeByCString", "FindCameraNode", 1.3},
    {"Writing a node among 8,000 / among 80", "WriteNode/8000", "WriteNode/80", 2.0},
    {"Reading a formula of one integer / that integer", "ReadNode/formula:1", "ReadNode/formula:0", 5.0},
    {"Loading 7,000 nodes of bits, structs, indexes and aliases / a bare parse of their XML",
     "LoadRegisterDescription/groups:1000", "ParseRegisterDescription/groups:1000", 1.0},
    {"Reading a masked integer / a plain integer", "ReadMaskedNode", "ReadNode/formula:0", 2.0},
    {"Reading an integer converted by its formula of pValue / a plain integer", "ReadConvertedNode/float:0",
     "ReadNode/formula:0", 2.0},
    {"Reading a float converted by its formula of pValue and a variable / a plain integer", "ReadConvertedNode/float:1",
     "ReadNode/formula:0", 2.0},
};

}  // namespace
}  // namespace Kovra::Bench
