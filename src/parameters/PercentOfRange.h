#pragma once

#include <algorithm>

namespace Kovra {

/// Where \p value lies in [min, max], from 0 to 100. The ends are exact, and a range of one value counts as full;
/// \p fraction works out the position in between, in a way that suits the number type.
template <class T, class Fraction>
double PercentOfRange(T value, T min, T max, Fraction fraction) {
    if (min == max || value == max) {
        return 100.0;
    }
    if (value == min) {
        return 0.0;
    }
    return std::clamp(fraction() * 100.0, 0.0, 100.0);
}

/// Sets \p node to the value at \p percent of its range. Up to 0 and from 100 on it takes the limit itself, so that
/// no rounding can miss it; \p valueAtFraction finds the value in between.
template <class Node, class ValueAtFraction>
void SetPercentOfRange(Node& node, double percent, ValueAtFraction valueAtFraction) {
    if (percent <= 0.0) {
        node.SetValue(node.GetMin());
    } else if (percent >= 100.0) {
        node.SetValue(node.GetMax());
    } else {
        node.SetValue(valueAtFraction(percent / 100.0));
    }
}

}  // namespace Kovra
