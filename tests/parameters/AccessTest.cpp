#include <gtest/gtest.h>

#include "Features.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using GenApi::EAccessMode;

enum class Needs { Reading, Writing, Both };

// A Try or OrDefault form, which answers whether it acted.
struct Form {
    const char* text;
    bool (*acts)(Features&);
    Needs needs;
    bool declinesOnException = false;
};

#define CALL(expression) #expression, [](Features & f) { return expression; }

const char* g_valueList[] = {"Mono8", nullptr};

const Form kForms[] = {
    {CALL(f.lut.ToStringOrDefault("none") != "none"), Needs::Reading},
    {CALL(f.width.GetValueOrDefault(-1) != -1), Needs::Reading},
    {CALL(f.width.TrySetValue(4)), Needs::Writing},
    {CALL(f.width.TrySetValue(4, IntegerValueCorrection_None)), Needs::Writing},
    {CALL(f.width.TrySetValue(5, IntegerValueCorrection_Down)), Needs::Both},
    {CALL(f.width.TrySetValuePercentOfRange(50)), Needs::Both},
    {CALL(f.width.TrySetToMaximum()), Needs::Both},
    {CALL(f.width.TrySetToMinimum()), Needs::Both},
    {CALL(f.gain.GetValueOrDefault(-1) != -1), Needs::Reading},
    {CALL(f.gain.TrySetValue(4)), Needs::Writing},
    {CALL(f.gain.TrySetValue(4, FloatValueCorrection_None)), Needs::Writing},
    {CALL(f.gain.TrySetValue(9, FloatValueCorrection_ClipToRange)), Needs::Both},
    {CALL(f.gain.TrySetValuePercentOfRange(50)), Needs::Both},
    {CALL(f.gain.TrySetToMaximum()), Needs::Both},
    {CALL(f.gain.TrySetToMinimum()), Needs::Both},
    {CALL(f.format.GetValueOrDefault("none") != "none"), Needs::Reading},
    {CALL(f.format.TrySetValue("Mono8")), Needs::Writing},
    {CALL(f.format.TrySetValue(g_valueList)), Needs::Writing},
    {CALL(f.typedFormat.GetValueOrDefault(PixelFormat_RGB8) != PixelFormat_RGB8), Needs::Reading, true},
    {CALL(f.typedFormat.TrySetValue(PixelFormat_Mono8)), Needs::Writing, true},
    {CALL(!f.reverse.GetValueOrDefault(true)), Needs::Reading},
    {CALL(f.reverse.TrySetValue(true)), Needs::Writing},
    {CALL(f.trigger.TryExecute()), Needs::Writing},
    {CALL(f.name.GetValueOrDefault("none") != "none"), Needs::Reading},
    {CALL(f.name.TrySetValue("left")), Needs::Writing},
};

bool Allows(EAccessMode mode, Needs needs) {
    return mode == GenApi::RW || (mode == GenApi::RO && needs == Needs::Reading) ||
           (mode == GenApi::WO && needs == Needs::Writing);
}

TEST(Access, TryAndOrDefaultFormsActExactlyWhenTheAccessModeAllows) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.text);
        for (const EAccessMode mode : {GenApi::NI, GenApi::NA, GenApi::WO, GenApi::RO, GenApi::RW}) {
            Features features;
            features.port.access = mode;
            const bool allowed = Allows(mode, form.needs);
            EXPECT_EQ(form.acts(features), allowed) << "mode " << mode;
            EXPECT_EQ(features.port.writes, allowed && form.needs != Needs::Reading ? 1 : 0) << "mode " << mode;
        }
        Features features;
        features.ReleaseAll();
        EXPECT_FALSE(form.acts(features));
    }
}

TEST(Access, AFailingAccessModePassesThroughAllFormsButTheTypedEnumerations) {
    Features features;
    features.port.unplugged = true;
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.text);
        if (form.declinesOnException) {
            EXPECT_FALSE(form.acts(features));
        } else {
            EXPECT_THROWS_WITH(form.acts(features), RuntimeException, "unplugged");
        }
    }
}

TEST(Access, TheTestsFollowTheAccessMode) {
    Features features;
    for (const EAccessMode mode : {GenApi::NA, GenApi::WO, GenApi::RO, GenApi::RW}) {
        features.port.access = mode;
        EXPECT_EQ(features.width.GetAccessMode(), mode);
        EXPECT_EQ(features.width.IsReadable(), Allows(mode, Needs::Reading));
        EXPECT_EQ(features.width.IsWritable(), Allows(mode, Needs::Writing));
        EXPECT_EQ(features.format.CanSetValue("Mono8"), Allows(mode, Needs::Writing));
        EXPECT_EQ(features.typedFormat.CanSetValue(PixelFormat_Mono8), Allows(mode, Needs::Writing));
    }
}

TEST(Access, TheUntypedTestsSwallowAFailingAccessMode) {
    Features features;
    features.port.unplugged = true;
    EXPECT_FALSE(features.width.IsReadable());
    EXPECT_FALSE(features.width.IsWritable());
    EXPECT_FALSE(features.format.CanSetValue("Mono8"));
    EXPECT_THROWS_WITH(features.width.GetAccessMode(), RuntimeException, "unplugged");
    EXPECT_THROWS_WITH(features.typedFormat.CanSetValue(PixelFormat_Mono8), RuntimeException, "unplugged");
}

TEST(Access, ATryFormPassesOnWhatTheNodeRefuses) {
    Features features;
    EXPECT_THROW(features.width.TrySetValue(3), OutOfRangeException);
    EXPECT_THROW(features.gain.TrySetValue(9), OutOfRangeException);
    EXPECT_THROW(features.name.TrySetValue("far too long"), OutOfRangeException);
}

}  // namespace
}  // namespace Kovra::Test
