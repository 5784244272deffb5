#pragma once

#include <exception>
#include <string_view>

#include <gtest/gtest.h>

#include <kovra/Types.h>

/// Expects \p statement to throw \p ExceptionType, one of ours or a standard one, with \p part in its description.
#define EXPECT_THROWS_WITH(statement, ExceptionType, part) \
    EXPECT_TRUE(::Kovra::Test::ThrowsWith<ExceptionType>([&] { statement; }, part))

namespace Kovra::Test {

inline std::string_view DescriptionOf(const GenericException& exception) { return exception.GetDescription(); }
inline std::string_view DescriptionOf(const std::exception& exception) { return exception.what(); }

template <class Expected, class Statement>
testing::AssertionResult ThrowsWith(const Statement& statement, std::string_view part) {
    try {
        try {
            statement();
        } catch (const Expected& exception) {
            if (DescriptionOf(exception).find(part) != std::string_view::npos) {
                return testing::AssertionSuccess();
            }
            return testing::AssertionFailure() << '"' << DescriptionOf(exception) << "\" lacks \"" << part << '"';
        }
    } catch (const GenericException& exception) {
        return testing::AssertionFailure() << "it threw another type: " << DescriptionOf(exception);
    } catch (const std::exception& exception) {
        return testing::AssertionFailure() << "it threw another type: " << DescriptionOf(exception);
    }
    return testing::AssertionFailure() << "it threw nothing";
}

}  // namespace Kovra::Test
