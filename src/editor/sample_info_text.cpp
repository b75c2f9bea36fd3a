/*
 * Formats a sample's file name, duration and rate for display; the Text functions add the unit to
 * what the Value functions return. Names are measured and cut in code points, so a surrogate pair
 * is not split.
 */
#include "editor/sample_info_text.h"

#include <algorithm>
#include <cmath>

#include <QList>

namespace norv {

QString sampleDisplayName(const QString& fileName) {
    const QList<uint> chars = fileName.toUcs4();
    const auto length = static_cast<int>(chars.size());
    if (length <= kDisplayNameLimit) return fileName;

    const auto lastDot = static_cast<int>(chars.lastIndexOf(uint('.')));
    const int stemLength = lastDot < 0 ? length : lastDot;
    const int extensionLength = length - stemLength;
    // The 5 is the length of "(...)". At least four code points of the stem are kept, or all of a
    // shorter one, so a long extension can take the result past the limit.
    const int keep = std::min(stemLength, std::max(4, kDisplayNameLimit - extensionLength - 5));

    const auto codePoints = [&](int from, int count) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + from, count);
    };
    return codePoints(0, keep) + QStringLiteral("(...)") + codePoints(stemLength, extensionLength);
}

QString sampleDurationValue(double seconds) {
    // Hundredths rounded with halves up. The product of a double and 100 is
    // exact in long double, so a value that is exactly a half rounds up.
    const auto hundredths =
        static_cast<long long>(std::floor(static_cast<long double>(seconds) * 100.0L + 0.5L));
    // 505 hundredths become "5.05": the remainder is padded to two digits.
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString sampleDurationText(double seconds) { return sampleDurationValue(seconds) + QLatin1Char('s'); }

QString sampleRateValue(double sampleRate) {
    // Rounded to whole kilohertz: 44100 gives "44k".
    const auto kiloHertz = static_cast<long long>(std::floor(sampleRate / 1000.0 + 0.5));
    return QStringLiteral("%1k").arg(kiloHertz);
}

QString sampleRateText(double sampleRate) { return sampleRateValue(sampleRate) + QStringLiteral("Hz"); }

}  // namespace norv
