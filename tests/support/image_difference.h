#pragma once
// How far apart two images of one size are.
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace norv::test {

// The largest difference of one colour channel (alpha included) between two
// images of the same size.
inline int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                largest = std::max(largest, std::abs(d));
        }
    return largest;
}

}  // namespace norv::test
