#include "FolderListing.h"

#include "core/ImageList.h"
#include "core/OptionSettings.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vorn {

bool IsImageFile(const QString& name, const PictureFormats& formats)
{
    return formats.Matches(name);
}

namespace {

// Regular files only, through links: opening a pipe or a device named like a picture
// would hang the program until something wrote to it. Most file systems say what an
// entry is; the others are asked.
bool IsRegularFile(int folder, const dirent& entry)
{
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return false;
    struct stat facts { };
    return ::fstatat(folder, entry.d_name, &facts, 0) == 0 && S_ISREG(facts.st_mode);
}

// A regular file itself, not a link to one: what may go along with a picture when it is
// sent, since a link is never moved or copied through.
bool IsPlainFile(int folder, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_REG;
    struct stat facts { };
    return ::fstatat(folder, entry.d_name, &facts, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(facts.st_mode);
}

unsigned AsciiUpper(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// Names in the order ComesBefore gives. Where every name is ASCII (as camera names
// are) the upper-case forms are built and compared as bytes, which orders them as
// the UTF-16 comparison does, several times faster.
QStringList SortedNames(std::vector<std::string>& raw)
{
    QStringList sorted;
    sorted.reserve(qsizetype(raw.size()));
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](const std::string& name) {
        return std::all_of(
            name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    });
    if (ascii) {
        // Each name's first sixteen upper-case bytes, big-endian in two numbers, decide
        // most comparisons without touching the names.
        struct Keyed {
            std::uint64_t high;
            std::uint64_t low;
            std::uint32_t index;
        };
        std::vector<Keyed> keyed(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const std::string& name = raw[i];
            std::uint64_t part[2] = { 0, 0 };
            for (std::size_t b = 0; b < 16; ++b)
                part[b / 8] = part[b / 8] << 8 | (b < name.size() ? AsciiUpper(name[b]) : 0u);
            keyed[i] = { part[0], part[1], std::uint32_t(i) };
        }
        std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            if (a.high != b.high)
                return a.high < b.high;
            if (a.low != b.low)
                return a.low < b.low;
            const std::string& x = raw[a.index];
            const std::string& y = raw[b.index];
            const std::size_t common = std::min(x.size(), y.size());
            for (std::size_t i = 16; i < common; ++i) {
                if (AsciiUpper(x[i]) != AsciiUpper(y[i]))
                    return AsciiUpper(x[i]) < AsciiUpper(y[i]);
            }
            return x.size() != y.size() ? x.size() < y.size() : x < y;
        });
        for (const Keyed& k : keyed)
            sorted.append(QString::fromLatin1(raw[k.index].data(), qsizetype(raw[k.index].size())));
        return sorted;
    }
    QStringList names;
    names.reserve(qsizetype(raw.size()));
    for (const std::string& name : raw)
        names.append(DecodeFileName(QByteArray::fromRawData(name.data(), qsizetype(name.size()))));
    std::vector<QString> keys;
    keys.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        keys.push_back(NameOrderKey(name));
    std::vector<qsizetype> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byKey = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
        return byKey != 0 ? byKey < 0 : names.at(a) < names.at(b);
    });
    for (const qsizetype i : order)
        sorted.append(names.at(i));
    return sorted;
}

} // namespace

ShotFiles ShotFilesOption(const OptionSettings& options)
{
    return options.GroupShotFiles == 1 ? ShotFiles::Together : ShotFiles::Apart;
}

void ListImages(ImageList& list, const PictureFormats& formats, ShotFiles shots)
{
    list.SourceFolder = WithTrailingSlash(list.SourceFolder);
    ListedPictures listed = ListFolderPictures(list.SourceFolder, formats, shots);
    list.ImageNames = std::move(listed.Names);
    list.Companions = std::move(listed.Companions);
}

QStringList ListImageNames(const QString& folder, const PictureFormats& formats)
{
    return ListFolderPictures(folder, formats, ShotFiles::Apart).Names;
}

ListedPictures ListFolderPictures(
    const QString& folderPath, const PictureFormats& formats, ShotFiles shots)
{
    const bool together = shots == ShotFiles::Together;
    std::vector<std::string> pictures;
    std::vector<std::string> others;
    std::vector<std::string> links;
    // One pass of readdir, hidden files included.
    if (DIR* folder = ::opendir(EncodeFileName(folderPath).constData())) {
        const int fd = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            const std::size_t length = std::strlen(entry->d_name);
            if (formats.MatchesBytes(entry->d_name, length)) {
                if (!IsRegularFile(fd, *entry))
                    continue;
                pictures.emplace_back(entry->d_name, length);
                if (together && !IsPlainFile(fd, *entry))
                    links.emplace_back(entry->d_name, length);
            } else if (together && MayBelongToShot(entry->d_name, length)
                && IsPlainFile(fd, *entry)) {
                others.emplace_back(entry->d_name, length);
            }
        }
        ::closedir(folder);
    }
    ListedPictures listed;
    listed.Names = SortedNames(pictures);
    if (!together || (others.empty() && pictures.size() < 2))
        return listed;
    QStringList otherNames;
    otherNames.reserve(qsizetype(others.size()));
    for (const std::string& name : others)
        otherNames << DecodeFileName(QByteArray::fromRawData(name.data(), qsizetype(name.size())));
    QSet<QString> linkNames;
    for (const std::string& name : links)
        linkNames << DecodeFileName(QByteArray::fromRawData(name.data(), qsizetype(name.size())));
    return GroupIntoShots(listed.Names, otherNames, linkNames);
}

BackgroundListing::BackgroundListing(
    const QString& folder, const PictureFormats& formats, ShotFiles shots, Lister lister)
    : folder_(WithTrailingSlash(folder))
{
    thread_ = std::jthread([this, formats, shots, lister = std::move(lister)] {
        ListedPictures names = lister(folder_, formats, shots);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            names_ = std::move(names);
        }
        done_.notify_all();
        QMetaObject::invokeMethod(this, &BackgroundListing::Finished, Qt::QueuedConnection);
    });
}

BackgroundListing::~BackgroundListing()
{
    thread_.join();
}

std::optional<ListedFolder> BackgroundListing::WaitFor(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!done_.wait_for(
            lock, std::chrono::milliseconds(timeoutMs), [&] { return names_.has_value(); }))
        return std::nullopt;
    return ListedFolder { folder_, *names_ };
}

} // namespace vorn
