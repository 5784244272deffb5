#pragma once

#include <cstddef>

#include <gtest/gtest.h>

#include <kovra/Image.h>

namespace Kovra::Test {

/// An image that shows nothing has neither pixels nor a size.
inline void ExpectBlank(const IImage& image) {
    size_t stride = 0;
    EXPECT_FALSE(image.IsValid() || image.GetStride(stride) || image.GetBuffer() != nullptr);
    EXPECT_EQ(image.GetPixelType(), PixelType_Undefined);
    EXPECT_EQ(image.GetWidth() + image.GetHeight() + image.GetPaddingX() + image.GetImageSize(), 0U);
}

}  // namespace Kovra::Test
