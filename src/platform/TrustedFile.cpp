#include "TrustedFile.h"

#include "FileNames.h"
#include "PosixFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorn {

namespace {

// Runs one of the reentrant user-database calls with a buffer that grows until the
// entry fits; false when there is no such entry or it could not be read.
template <typename Entry, typename Call>
bool LookUp(Entry& entry, std::vector<char>& buffer, Call call)
{
    buffer.resize(4096);
    for (;;) {
        Entry* found = nullptr;
        const int error = call(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (std::size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found != nullptr;
    }
}

// Whether the group `gid` is `owner`'s private group, whose only member is that owner:
// the owner's primary group, of the owner's name, naming no other member. A group
// write bit then lets nobody else in.
bool IsPrivateGroupOf(gid_t gid, uid_t owner)
{
    passwd user {};
    std::vector<char> userBuffer;
    if (!LookUp(user, userBuffer,
            [owner](passwd* entry, char* buffer, std::size_t size, passwd** found) {
                return ::getpwuid_r(owner, entry, buffer, size, found);
            }))
        return false;
    group group {};
    std::vector<char> groupBuffer;
    if (user.pw_gid != gid
        || !LookUp(group, groupBuffer,
            [gid](struct group* entry, char* buffer, std::size_t size, struct group** found) {
                return ::getgrgid_r(gid, entry, buffer, size, found);
            }))
        return false;
    if (std::strcmp(group.gr_name, user.pw_name) != 0)
        return false;
    for (char** member = group.gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (std::strcmp(*member, user.pw_name) != 0)
            return false;
    }
    return true;
}

// Whether only root and `user` can change what `facts` describe.
bool ClosedToOthers(const struct stat& facts, uid_t user)
{
    if (facts.st_uid != 0 && facts.st_uid != user)
        return false;
    const bool sticky = S_ISDIR(facts.st_mode) && (facts.st_mode & S_ISVTX) != 0;
    if ((facts.st_mode & S_IWOTH) != 0 && !sticky)
        return false;
    if ((facts.st_mode & S_IWGRP) != 0 && !sticky && !IsPrivateGroupOf(facts.st_gid, facts.st_uid))
        return false;
    return true;
}

} // namespace

FileTrust TrustFile(const QString& path, uid_t user)
{
    FileTrust trust;
    // The links are resolved by name here only to learn which path to walk; the walk
    // below is what counts, and it refuses a path that has changed meanwhile.
    char* const resolved = ::realpath(EncodeFileName(path).constData(), nullptr);
    if (resolved == nullptr)
        return trust;
    const QByteArray canonical(resolved);
    std::free(resolved);
    QList<QByteArray> parts = canonical.split('/');
    parts.removeAll(QByteArray());

    const auto openToOthers = [&trust](const QByteArray& walked, bool folder) {
        trust.Is = FileTrust::Verdict::OpenToOthers;
        trust.OpenPath = DecodeFileName(walked.isEmpty() ? QByteArray("/") : walked);
        trust.OpenIsFolder = folder;
        return trust;
    };
    Descriptor at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat facts { };
    if (at.fd < 0 || ::fstat(at.fd, &facts) != 0)
        return trust;
    if (!ClosedToOthers(facts, user))
        return openToOthers({}, true);
    QByteArray walked;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // O_PATH looks at a step without opening it for reading, so a folder the user
        // may not list and a device in the way are never touched.
        Descriptor next(::openat(at.fd, parts[i].constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0 || ::fstat(next.fd, &facts) != 0 || S_ISLNK(facts.st_mode))
            return trust;
        walked += '/' + parts[i];
        if (!ClosedToOthers(facts, user))
            return openToOthers(walked, S_ISDIR(facts.st_mode));
        if (i + 1 < parts.size() && !S_ISDIR(facts.st_mode))
            return trust;
        std::swap(at.fd, next.fd);
    }
    if (!S_ISREG(facts.st_mode)) {
        trust.Is = FileTrust::Verdict::NotRegular;
        return trust;
    }
    trust.Is = FileTrust::Verdict::Trusted;
    trust.Resolved = DecodeFileName(canonical);
    return trust;
}

} // namespace vorn
