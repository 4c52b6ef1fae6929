#include "ShotGrouping.h"

#include "core/ImageList.h"
#include "platform/FileNames.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstring>

namespace vorn {

namespace {

// Extensions in lower case, without their dot. The RAW list holds the formats cameras
// write, whether or not a decoder for them is loaded: a RAW beside its JPEG goes with it
// even where the program cannot show the RAW itself.
constexpr std::array kRawExtensions { "3fr", "arw", "cr2", "cr3", "crw", "dcr", "dng", "erf", "iiq",
    "kdc", "mos", "mrw", "nef", "nrw", "orf", "pef", "raf", "rw2", "rwl", "sr2", "srf", "srw",
    "x3f" };
constexpr std::array kJpegOrHeicExtensions { "jpg", "jpeg", "jpe", "jfif", "heic", "heif", "hif" };
constexpr std::array kHeicExtensions { "heic", "heif", "hif" };
constexpr std::array kSidecarExtensions { "xmp", "pp3", "dop", "aae", "thm" };
constexpr const char* kLiveMovieExtension = "mov";

constexpr std::size_t kLongestExtension = 4;

// The extension of a name with a base name before it, in lower case; empty for
// anything else (".xmp" is a hidden file, not a sidecar of nothing).
std::string LowerExtension(const char* name, std::size_t length)
{
    const char* dot = nullptr;
    for (std::size_t i = length; i-- > 0;) {
        if (name[i] == '.') {
            dot = name + i;
            break;
        }
    }
    if (dot == nullptr || dot == name)
        return {};
    const std::size_t size = std::size_t(name + length - dot - 1);
    if (size == 0 || size > kLongestExtension)
        return {};
    std::string extension(dot + 1, size);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return extension;
}

template <std::size_t N>
bool IsIn(const std::string& extension, const std::array<const char*, N>& list)
{
    return std::any_of(
        list.begin(), list.end(), [&](const char* entry) { return extension == entry; });
}

ShotRole RoleOfExtension(const std::string& extension)
{
    if (extension.empty())
        return ShotRole::None;
    if (IsIn(extension, kRawExtensions))
        return ShotRole::Raw;
    if (IsIn(extension, kJpegOrHeicExtensions))
        return ShotRole::JpegOrHeic;
    if (IsIn(extension, kSidecarExtensions))
        return ShotRole::Sidecar;
    if (extension == kLiveMovieExtension)
        return ShotRole::LiveMovie;
    return ShotRole::None;
}

// Extensions are ASCII, so the name's own characters decide.
std::string LowerExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || name.size() - dot - 1 > qsizetype(kLongestExtension))
        return {};
    std::string extension;
    for (const QChar c : QStringView(name).mid(dot + 1))
        extension += c.unicode() < 0x80 ? char(QChar::toLower(c.unicode())) : '\0';
    return extension;
}

bool IsHeic(const QString& name)
{
    return IsIn(LowerExtension(name), kHeicExtensions);
}

QStringView BaseView(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QStringView() : QStringView(name).left(dot);
}

QString BaseOf(const QString& name)
{
    return BaseView(name).toString();
}

} // namespace

ShotRole RoleOfName(const QString& name)
{
    return RoleOfExtension(LowerExtension(name));
}

bool MayBelongToShot(const char* name, std::size_t length)
{
    return RoleOfExtension(LowerExtension(name, length)) != ShotRole::None;
}

ListedPictures GroupIntoShots(
    const QStringList& pictures, const QStringList& others, const QSet<QString>& linked)
{
    // A folder of tens of thousands of pictures has few names that share a base, so
    // names are first only counted by base, without copying them, and only the bases
    // that matter are gathered: those that hold two names, and those with a sidecar
    // named for one of their files ("IMG_0001.CR2.xmp" makes "IMG_0001" matter).
    QHash<QStringView, int> counts;
    counts.reserve(pictures.size() + others.size());
    for (const QStringList* names : { &pictures, &others }) {
        for (const QString& name : *names) {
            if (const QStringView base = BaseView(name); !base.isEmpty())
                ++counts[base];
        }
    }
    QHash<QString, QStringList> othersByBase;
    othersByBase.reserve(others.size());
    for (const QString& name : others) {
        if (const QStringView base = BaseView(name); !base.isEmpty())
            othersByBase[base.toString()].append(name);
    }
    QSet<QStringView> matter;
    matter.reserve(others.size() + 16);
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > 1)
            matter.insert(count.key());
    }
    for (auto bucket = othersByBase.cbegin(); bucket != othersByBase.cend(); ++bucket) {
        const bool sidecar = std::any_of(bucket->begin(), bucket->end(),
            [](const QString& name) { return RoleOfName(name) == ShotRole::Sidecar; });
        if (const QStringView base = BaseView(bucket.key()); sidecar && !base.isEmpty())
            matter.insert(base);
    }
    QHash<QString, QStringList> picturesByBase;
    picturesByBase.reserve(matter.size());
    for (const QString& name : pictures) {
        if (const QStringView base = BaseView(name); !base.isEmpty() && matter.contains(base))
            picturesByBase[base.toString()].append(name);
    }
    // A sidecar two shots could claim goes to the first, whatever the order of the folder.
    QStringList bases;
    for (const QStringView base : matter)
        bases << base.toString();
    std::sort(bases.begin(), bases.end());

    QSet<QString> claimed;
    claimed.reserve(2 * bases.size() + others.size());
    auto take = [&](const QString& name, ShotRole wanted) {
        return RoleOfName(name) == wanted && !linked.contains(name) && !claimed.contains(name);
    };
    // The sidecars named for a file's full name: "IMG_0001.CR2.xmp".
    auto fullNameSidecars = [&](const QString& member) {
        QStringList sidecars;
        if (const auto bucket = othersByBase.constFind(member); bucket != othersByBase.cend()) {
            for (const QString& name : *bucket) {
                if (take(name, ShotRole::Sidecar))
                    sidecars << name;
            }
        }
        return sidecars;
    };

    QHash<QString, QStringList> shots; // by the entry that stands for the shot
    shots.reserve(bases.size());
    for (const QString& base : bases) {
        const QStringList shown = picturesByBase.value(base);
        const QStringList rest = othersByBase.value(base);
        const QStringList names = shown + rest;
        QStringList raws;
        QStringList jpegs;
        for (const QString& name : names) {
            const ShotRole role = RoleOfName(name);
            if (role == ShotRole::Raw)
                raws << name;
            else if (role == ShotRole::JpegOrHeic)
                jpegs << name;
        }
        if (raws.size() > 1 || jpegs.size() > 1 || (raws.isEmpty() && jpegs.isEmpty()))
            continue;
        const QStringList core = jpegs + raws;
        if (std::any_of(
                core.begin(), core.end(), [&](const QString& n) { return linked.contains(n); }))
            continue;
        // The JPEG or HEIC when the program shows it, else the RAW.
        QString entry;
        for (const QString& candidate : core) {
            if (shown.contains(candidate)) {
                entry = candidate;
                break;
            }
        }
        if (entry.isEmpty())
            continue;
        for (const QString& member : core)
            claimed.insert(member);
        QStringList companions;
        for (const QString& member : core) {
            if (member != entry)
                companions << member;
        }
        QStringList sidecars;
        const bool heic = !jpegs.isEmpty() && IsHeic(jpegs.first());
        for (const QString& name : rest) {
            if (take(name, ShotRole::Sidecar) || (heic && take(name, ShotRole::LiveMovie)))
                sidecars << name;
        }
        for (const QString& member : core)
            sidecars << fullNameSidecars(member);
        std::sort(sidecars.begin(), sidecars.end(), ComesBefore);
        for (const QString& name : sidecars)
            claimed.insert(name);
        shots.insert(entry, companions + sidecars);
    }

    ListedPictures listed;
    listed.Names.reserve(pictures.size());
    listed.Companions.reserve(shots.size());
    for (const QString& name : pictures) {
        if (const auto shot = shots.constFind(name); shot != shots.cend()) {
            listed.Names << name;
            if (!shot->isEmpty())
                listed.Companions.insert(name, *shot);
            continue;
        }
        // A member of another picture's shot is shown as that shot.
        if (claimed.contains(name))
            continue;
        listed.Names << name;
        if (linked.contains(name))
            continue;
        const QStringList sidecars = fullNameSidecars(name);
        for (const QString& sidecar : sidecars)
            claimed.insert(sidecar);
        if (!sidecars.isEmpty())
            listed.Companions.insert(name, sidecars);
    }
    return listed;
}

QString ShotSuffix(const QString& entry, const QString& member)
{
    const QString base = BaseOf(entry);
    if (!base.isEmpty() && member.startsWith(base) && member.size() > base.size())
        return member.mid(base.size());
    const qsizetype dot = member.lastIndexOf(u'.');
    return dot < 0 ? QString() : member.mid(dot);
}

QStringList ShotSuffixes(const QString& entry, const QStringList& companions)
{
    QStringList suffixes { ShotSuffix(entry, entry) };
    for (const QString& member : companions)
        suffixes << ShotSuffix(entry, member);
    return suffixes;
}

QString CompanionSummary(const QString& entry, const QStringList& companions)
{
    QStringList parts;
    for (const QString& member : companions)
        parts << u'+' + ShownFileName(ShotSuffix(entry, member).mid(1));
    return parts.join(u' ');
}

QString ShotSummary(const QString& entry, const QStringList& companions)
{
    if (companions.isEmpty())
        return ShownFileName(entry);
    return ShownFileName(entry) + u' ' + CompanionSummary(entry, companions);
}

} // namespace vorn
