#pragma once

#include "ImagePlugin.h"
#include "core/PictureFormats.h"
#include "platform/TrustedFile.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vorn {

// What trying the plug-ins of a folder found: each one that answered well, with the
// names it reads, and a line for each one left out: its file name and why.
struct PluginChecks {
    struct Passed {
        QString LibraryPath;
        QStringList Extensions;
    };
    std::vector<Passed> Usable;
    QStringList Problems;
};

// The plug-ins of the program's dll/ folder. A plug-in is code that runs with the
// user's rights, so one that another user could have put in place (TrustFile) is left
// out without being loaded. Each other *.spi is first tried by the helper
// vorn-plugin-check in a process of its own, which asks what names it reads and whether
// it survives IsSupported; one that cannot be loaded, answers nonsense or crashes is
// left out and named in Problems(), and the rest are used.
class ImagePlugins {
    Q_DECLARE_TR_FUNCTIONS(vorn::ImagePlugins)

public:
    ImagePlugins() = default;
    ImagePlugins(const ImagePlugins&) = delete;
    ImagePlugins& operator=(const ImagePlugins&) = delete;

    // Tries and takes every plug-in in `folder`, in the order of their names; a link is
    // followed, and what it leads to must pass as well. Without
    // the helper at `checker` the plug-ins are trusted and asked in this process.
    void LoadFolder(const QString& folder, const QString& checker);
    // The trying alone, on any thread: it touches nothing of an ImagePlugins.
    static PluginChecks Check(const QString& folder, const QString& checker);
    // Takes those that passed, and keeps the lines of those left out.
    void Take(const PluginChecks& checks);
    // A plug-in known to work, for what it reads (tests and benchmarks).
    void Add(const QString& libraryPath, const QStringList& extensions);

    // Every plug-in taken, for the decoder helpers to load in their turn.
    const std::vector<std::unique_ptr<ImagePlugin>>& All() const { return plugins_; }

    // One line per plug-in left out: its file name and why.
    const QStringList& Problems() const { return problems_; }
    PictureFormats Formats() const;

    // The plug-in that reads the file, or none.
    ImagePlugin* For(const QString& path) const;

    // Why a plug-in with that trust is left out untried; empty when it may be tried.
    static QString Distrust(const FileTrust& trust);

private:
    std::vector<std::unique_ptr<ImagePlugin>> plugins_;
    QStringList problems_;
};

} // namespace vorn
