#include "ScaleDown.h"

#include "BackBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vorn {

namespace {

// The source lines (rows or columns) one destination line averages: `first` and `last`
// count in part, by their weights, and those between them wholly.
struct Span {
    int first = 0;
    int last = 0;
    float firstWeight = 0;
    float lastWeight = 0; // 0 when the span is one line
    float inverseArea = 0; // 1 / the span's length in source lines
};

std::vector<Span> Spans(int sourceLength, int destinationLength)
{
    std::vector<Span> spans(static_cast<std::size_t>(destinationLength));
    const double ratio = double(sourceLength) / destinationLength;
    for (int i = 0; i < destinationLength; ++i) {
        const double start = i * ratio;
        const double end = i + 1 == destinationLength ? sourceLength : (i + 1) * ratio;
        Span& span = spans[std::size_t(i)];
        span.first = std::min(int(start), sourceLength - 1);
        span.last = std::clamp(int(std::ceil(end)) - 1, span.first, sourceLength - 1);
        if (span.first == span.last) {
            span.firstWeight = float(end - start);
        } else {
            span.firstWeight = float(span.first + 1 - start);
            span.lastWeight = float(end - span.last);
        }
        span.inverseArea = float(1 / (end - start));
    }
    return spans;
}

// The row loops below work in blocks of a fixed length, which the compiler turns
// into vector instructions, and finish the few samples left one at a time.
constexpr std::size_t kBlock = 16;

// Whole source rows are summed as 16-bit integers, the cheapest sum there is; this
// many rows of 255 still fit.
constexpr int kRowsInWholeSum = 257;

void SetWhole(std::uint16_t* whole, const std::uint8_t* row, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            whole[i + j] = row[i + j];
    for (; i < count; ++i)
        whole[i] = row[i];
}

void AddWhole(std::uint16_t* whole, const std::uint8_t* row, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            whole[i + j] = std::uint16_t(whole[i + j] + row[i + j]);
    for (; i < count; ++i)
        whole[i] = std::uint16_t(whole[i] + row[i]);
}

// sums = first row * its weight + last row * its weight, for a span of two rows or more.
void SetEdges(float* sums, const std::uint8_t* first, float firstWeight, const std::uint8_t* last,
    float lastWeight, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            sums[i + j] = float(first[i + j]) * firstWeight + float(last[i + j]) * lastWeight;
    for (; i < count; ++i)
        sums[i] = float(first[i]) * firstWeight + float(last[i]) * lastWeight;
}

void SetOne(float* sums, const std::uint8_t* row, float weight, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            sums[i + j] = float(row[i + j]) * weight;
    for (; i < count; ++i)
        sums[i] = float(row[i]) * weight;
}

void AddWholeSum(float* sums, const std::uint16_t* whole, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            sums[i + j] += float(whole[i + j]);
    for (; i < count; ++i)
        sums[i] += float(whole[i]);
}

// The weighed sum of a destination row's source rows, sample by sample.
void SumRows(float* sums, std::uint16_t* whole, const std::uint8_t* bytes, std::size_t samples,
    const Span& down)
{
    const auto row = [&](int line) { return bytes + std::size_t(line) * samples; };
    if (down.last == down.first) {
        SetOne(sums, row(down.first), down.firstWeight, samples);
        return;
    }
    SetEdges(sums, row(down.first), down.firstWeight, row(down.last), down.lastWeight, samples);
    for (int line = down.first + 1; line < down.last;) {
        const int end = std::min(down.last, line + kRowsInWholeSum);
        SetWhole(whole, row(line), samples);
        for (++line; line < end; ++line)
            AddWhole(whole, row(line), samples);
        AddWholeSum(sums, whole, samples);
    }
}

// One destination pixel from the row sums: its columns' sums, weighed alike, as an
// average. The four bytes of a pixel go together, which the compiler does at once.
std::uint32_t SumAcross(const float* sums, const Span& across, float rowInverseArea)
{
    constexpr int kBytes = 4;
    const float* first = sums + std::size_t(across.first) * kBytes;
    float total[kBytes];
    for (int c = 0; c < kBytes; ++c)
        total[c] = first[c] * across.firstWeight;
    for (int column = across.first + 1; column < across.last; ++column)
        for (int c = 0; c < kBytes; ++c)
            total[c] += sums[std::size_t(column) * kBytes + std::size_t(c)];
    if (across.last > across.first)
        for (int c = 0; c < kBytes; ++c)
            total[c]
                += sums[std::size_t(across.last) * kBytes + std::size_t(c)] * across.lastWeight;
    const float scale = across.inverseArea * rowInverseArea;
    std::int32_t value[kBytes];
    for (int c = 0; c < kBytes; ++c)
        value[c] = std::int32_t(std::min(total[c] * scale + 0.5F, 255.0F));
    return 0xFF000000U | std::uint32_t(value[2]) << 16 | std::uint32_t(value[1]) << 8
        | std::uint32_t(value[0]);
}

} // namespace

void AverageDown(const std::uint32_t* source, int sourceWidth, int sourceHeight,
    std::uint32_t* destination, int destinationWidth, int destinationHeight)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0
        || destinationWidth > sourceWidth || destinationHeight > sourceHeight)
        return;
    const std::vector<Span> columns = Spans(sourceWidth, destinationWidth);
    const std::vector<Span> rows = Spans(sourceHeight, destinationHeight);
    // The bytes of every pixel (blue, green, red, unused) are summed alike: first the
    // source rows of one destination row, down each column, then across.
    const std::size_t samples = std::size_t(sourceWidth) * 4;
    std::vector<float> sums(samples, 0.0F);
    std::vector<std::uint16_t> whole(samples, 0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
    for (int y = 0; y < destinationHeight; ++y) {
        const Span& down = rows[std::size_t(y)];
        SumRows(sums.data(), whole.data(), bytes, samples, down);

        std::uint32_t* out = destination + std::size_t(y) * std::size_t(destinationWidth);
        for (int x = 0; x < destinationWidth; ++x)
            out[x] = SumAcross(sums.data(), columns[std::size_t(x)], down.inverseArea);
    }
}

bool ScaleDown(BackBuffer& picture, const ViewCover& cover)
{
    if (picture.IsEmpty())
        return false;
    const QSize stored(picture.Width(), picture.Height());
    const std::optional<QSize> target = cover.StoredTarget(stored);
    // Only a picture larger both ways is reduced: one the view enlarges stays whole.
    if (!target || target->width() >= stored.width() || target->height() >= stored.height())
        return false;
    BackBuffer small;
    std::uint32_t* pixels = small.Allocate(target->width(), target->height());
    if (pixels == nullptr)
        return false;
    AverageDown(picture.Pixels(), stored.width(), stored.height(), pixels, target->width(),
        target->height());
    const QSize whole = picture.StoredSize();
    // The large memory goes with `small`, through whatever gives it back.
    picture.SwapPixels(small);
    picture.SetStoredSize(whole);
    return true;
}

} // namespace vorn
