/*
 * Looks up resources by name, both embedded ones and those served by a registered provider, and
 * builds node maps from them. Registrations outlast the call that makes them, so the tests
 * withdraw theirs, by the scope of a registration object or by handle. The last test covers the
 * pointer class that owns such a node map.
 */
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include <genicam/Values.h>
#include <kovra/internal/KovraPowerNodeMap.h>

#include "runtime/Resources.h"
#include "support/TempDir.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

// Maps a null result to "(none)", so that a missing resource differs from an empty one. The view
// refers to the resource's own memory.
std::string_view Resource(const char* name) {
    size_t size = 0;
    const auto* content = static_cast<const char*>(FindEmbeddedResource(name, &size));
    return content != nullptr ? std::string_view(content, size) : "(none)";
}

// Serves each name that looks like XML as its own content.
const void* EchoProvider(const char* name, size_t* size) {
    *size = std::strlen(name) + 1;
    // The size is already set when the answer is null, so only the pointer tells whether the name
    // was found.
    return name[0] == '<' ? name : nullptr;
}

TEST(Resources, TheEmbeddedFilesAreFoundByExactName) {
    const std::string_view rules = Resource("ConfigFileRegistryStandardRules");
    EXPECT_EQ(rules, ReadFile(KOVRA_RESOURCE_FOLDER "/ConfigFileRegistryStandardRules.xml"));
    // A terminator follows the content but is not part of the reported size.
    EXPECT_EQ(std::strlen(rules.data()), rules.size());
    EXPECT_TRUE(Resource("InstantCameraParams.zip").starts_with("PK\x03\x04"));
    EXPECT_NE(FindEmbeddedResource("InstantCameraParams.zip", nullptr), nullptr);
    EXPECT_EQ(Resource("instantcameraparams.zip"), "(none)");
    EXPECT_EQ(Resource(nullptr), "(none)");
}

TEST(Resources, AProviderIsRegisteredOnceAndMayWithdrawWhileItIsAsked) {
    EXPECT_EQ(RegisterResourceProvider(nullptr), 0U);
    {
        const ResourceProviderRegistration echo(EchoProvider);
        EXPECT_EQ(RegisterResourceProvider(EchoProvider), 0U);
        // The provider reports 5 bytes, terminator included, and the lookup passes on 4.
        EXPECT_EQ(Resource("<a/>"), "<a/>");
    }
    // Static, because a provider is a plain function and its lambda can capture nothing.
    static uint64_t handle;
    handle = RegisterResourceProvider([](const char*, size_t*) -> const void* {
        // The provider withdraws during its own call, so the lookup must not hold a plain lock
        // that unregistering also takes.
        UnregisterResourceProvider(std::exchange(handle, 0));
        return nullptr;
    });
    EXPECT_EQ(Resource("<a/>"), "(none)");
    EXPECT_EQ(handle, 0U);
}

TEST(Resources, DescriptionsBecomeNodeMapsWhetherZippedOrNot) {
    const CKovraPowerNodeMapPtr defaults(CreateDefaultTransportLayerParamsNodeMap());
    EXPECT_TRUE(dynamic_cast<GenApi::IBoolean&>(*defaults->GetNode("ChunkNodeMapSupportEnable")).GetValue());
    EXPECT_TRUE(CKovraPowerNodeMapPtr(CreateNodeMapFromResource("InstantCameraParams.zip")));

    const ResourceProviderRegistration echo(EchoProvider);
    // With the echo provider the XML text is its own resource name, which brings an unzipped
    // description to the factory.
    const std::string xml = ReadFile(KOVRA_RESOURCE_FOLDER "/DefaultTransportLayerParams.xml");
    EXPECT_EQ(CKovraPowerNodeMapPtr(CreateNodeMapFromResource(xml.c_str()))->GetDeviceName(), "Device");
    // The first name is served but does not parse, the second is not found; both yield null, not
    // an exception.
    for (const char* name : {"<broken", "unknown", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(CreateNodeMapFromResource(name), nullptr);
    }
}

// The address sanitizer reports a map that is destroyed twice or never.
TEST(PowerNodeMapPtr, OwnsOneMapAtATime) {
    CKovraPowerNodeMapPtr owner(CreateDefaultTransportLayerParamsNodeMap());
    owner.Reset(CreateDefaultTransportLayerParamsNodeMap());
    // Resetting to the map already owned must not destroy it.
    owner.Reset(owner.Get());
    CKovraPowerNodeMapPtr other(CreateDefaultTransportLayerParamsNodeMap());
    other = std::move(owner);
    EXPECT_NE(other->GetNode("Root"), nullptr);
    EXPECT_THROWS_WITH(owner->GetNode("Root"), RuntimeException, "NULL pointer dereferenced");
}

}  // namespace
}  // namespace Kovra::Test
