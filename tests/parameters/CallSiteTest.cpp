/*
 * Pins down which expressions callers can write on parameters, at compile time and at run time.
 * The static assertions rule out assignments between interfaces and writes of the wrong type. The
 * Use templates then exercise the remaining forms, and the two tests instantiate them first with
 * parameter classes and then with interfaces, so that overloads hidden in one of the two show up
 * as compile errors.
 */
#include <type_traits>

#include <gtest/gtest.h>

#include <kovra/Kovra.h>

#include "Features.h"

namespace Kovra::Test {
namespace {

using IPixelFormat = IEnumParameterT<PixelFormatEnums>;
// An enumeration unrelated to PixelFormatEnums, to prove that the typed interface rejects foreign
// values.
enum OtherEnums : int { Other_Value };

// Such an assignment would compile to nothing.
static_assert(!std::is_assignable_v<IValueEx&, IValueEx&>);
static_assert(!std::is_assignable_v<IIntegerEx&, IIntegerEx&>);
static_assert(!std::is_assignable_v<IIntegerEx&, GenApi::IInteger&>);
static_assert(!std::is_assignable_v<IFloatEx&, GenApi::IFloat&>);
static_assert(!std::is_assignable_v<CBooleanParameter&, IBooleanEx&>);
static_assert(!std::is_assignable_v<IBooleanEx&, GenApi::IBoolean&>);
static_assert(!std::is_assignable_v<ICommandEx&, ICommandEx&>);
static_assert(!std::is_assignable_v<IStringEx&, GenApi::IString&>);
static_assert(!std::is_assignable_v<IRegisterEx&, IRegisterEx&>);
static_assert(!std::is_assignable_v<IPixelFormat&, IPixelFormat&>);
static_assert(!std::is_assignable_v<IPixelFormat&, GenApi::IEnumeration&>);
static_assert(!std::is_assignable_v<IPixelFormat&, IEnumParameterT<OtherEnums>&>);

static_assert(!std::is_assignable_v<IPixelFormat&, OtherEnums>);

// How many of the three ways of writing to a boolean take a Value.
template <class Boolean, class Value>
constexpr int CountWritingForms() {
    // The call stands in the trailing return type, so an unsupported Value makes the lambda not
    // invocable instead of breaking the build. The empty bodies never run a write.
    const auto set = [](auto& parameter, auto value) -> decltype(parameter.SetValue(value)) {};
    const auto trySet = [](auto& parameter, auto value) -> decltype(void(parameter.TrySetValue(value))) {};
    return std::is_assignable_v<Boolean&, Value> + std::is_invocable_v<decltype(set), Boolean&, Value> +
           std::is_invocable_v<decltype(trySet), Boolean&, Value>;
}

static_assert(CountWritingForms<CBooleanParameter, bool>() == 3);
// Pointers convert implicitly to bool, so without a barrier a text such as "false" would be
// written as true.
static_assert(CountWritingForms<CBooleanParameter, const char*>() == 0);
static_assert(CountWritingForms<IBooleanEx, const char*>() == 0);
static_assert(CountWritingForms<IBooleanEx, char*>() == 0);

// The literal 0 is also a null pointer constant, so writing it checks that no pointer overload
// makes the call ambiguous.
template <class Integer, class Float>
void UseNumbers(Integer& width, Float& gain) {
    width.SetValue(640);
    EXPECT_EQ(width(), 640);
    width = 0;
    EXPECT_EQ(*width, 0);
    // With an increment of 4 from 0, the neighbours of 643 are 640 and 644, and 644 is nearer.
    width.SetValue(643, IntegerValueCorrection_Nearest);
    EXPECT_EQ(width.GetValue(), 644);

    gain = 2;
    EXPECT_EQ(gain(), 2.0);
    gain.SetValue(0);
    EXPECT_EQ(*gain, 0.0);
    // The maximum of Gain is 8, so 9 is clipped to it.
    gain.SetValue(9, FloatValueCorrection_ClipToRange);
    EXPECT_EQ(gain.GetValue(), 8.0);
}

template <class Enumeration>
void UseNames(Enumeration& format) {
    format.SetValue("Mono8");
    EXPECT_EQ(*format, "Mono8");
    format = "Mono16";
    EXPECT_EQ(format.GetValueOrDefault("none"), "Mono16");
    EXPECT_TRUE(format.CanSetValue("Mono8") && format.TrySetValue("Mono8"));
    // GetEntry takes the node's number, and Mono8 has number 8 there.
    EXPECT_EQ(format.GetEntry(8), format.GetCurrentEntry());
}

template <class Enumeration>
void UseTypedValues(Enumeration& format) {
    // The typed overloads must not hide the ones that take names.
    UseNames(format);
    static_assert(std::is_same_v<decltype(format.GetValue()), PixelFormatEnums>);
    format.SetValue(PixelFormat_Mono16);
    EXPECT_EQ(format.GetValue(), PixelFormat_Mono16);
    format = PixelFormat_Mono8;
    EXPECT_EQ(format(), PixelFormat_Mono8);
    // Seen through the untyped interface, the same object returns the entry's name instead of the
    // enumerator.
    EXPECT_EQ(static_cast<IEnumerationEx&>(format).GetValue(), "Mono8");
}

template <class Boolean, class String>
void UseSwitchAndText(Boolean& reverse, String& name) {
    reverse = true;
    EXPECT_TRUE(reverse());
    // An integer 0 has to stay writable although pointers are refused.
    reverse.SetValue(0);
    EXPECT_FALSE(reverse.GetValue());

    name.SetValue("Mono8");
    EXPECT_EQ(name(), "Mono8");
    name = "left";
    EXPECT_EQ(*name, "left");
}

TEST(CallSite, EveryFormWorksOnAParameter) {
    Features features;
    UseNumbers(features.width, features.gain);
    UseNames(features.format);
    // The explicit argument binds to the template base, so the assignments found are its own and
    // not those PixelFormatParameter brings in with its using declaration.
    UseTypedValues<CEnumParameterT<PixelFormatEnums>>(features.typedFormat);
    UseSwitchAndText(features.reverse, features.name);
}

TEST(CallSite, EveryFormWorksThroughAnInterface) {
    Features features;
    // The explicit arguments turn the parameters into interface references, so names are looked up
    // in the interfaces alone.
    UseNumbers<IIntegerEx, IFloatEx>(features.width, features.gain);
    UseNames<IEnumerationEx>(features.format);
    UseTypedValues<IPixelFormat>(features.typedFormat);
    UseSwitchAndText<IBooleanEx, IStringEx>(features.reverse, features.name);
}

}  // namespace
}  // namespace Kovra::Test
