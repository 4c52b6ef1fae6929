#include "GioTrash.h"

#include <gio/gio.h>

#include <dlfcn.h>

namespace vorn {

namespace {

// The few calls the trash needs, looked up in the library once it is loaded.
struct GioCalls {
    decltype(&g_file_new_for_path) newForPath = nullptr;
    decltype(&g_file_trash) trash = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    decltype(&g_io_error_quark) ioErrorQuark = nullptr;
    QString loadError;

    bool Complete() const
    {
        return newForPath != nullptr && trash != nullptr && unref != nullptr
            && freeError != nullptr && ioErrorQuark != nullptr;
    }
};

template <typename Call> void FindGioCall(void* library, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(::dlsym(library, name));
}

const GioCalls& LoadedGio()
{
    // Loaded once, whichever thread gets here first; the others wait for it. The
    // library stays loaded for the rest of the run.
    static const GioCalls calls = [] {
        GioCalls found;
        void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = ::dlerror();
            found.loadError = why != nullptr ? QString::fromLocal8Bit(why) : QString();
            return found;
        }
        FindGioCall(library, "g_file_new_for_path", found.newForPath);
        FindGioCall(library, "g_file_trash", found.trash);
        FindGioCall(library, "g_object_unref", found.unref);
        FindGioCall(library, "g_error_free", found.freeError);
        FindGioCall(library, "g_io_error_quark", found.ioErrorQuark);
        if (!found.Complete())
            found.loadError = QStringLiteral("libgio-2.0.so.0 lacks a call the trash needs");
        return found;
    }();
    return calls;
}

} // namespace

bool PreloadGioTrash()
{
    return LoadedGio().Complete();
}

GioTrashOutcome MoveToTrashWithGio(const QByteArray& path)
{
    const GioCalls& gio = LoadedGio();
    GioTrashOutcome outcome;
    if (!gio.Complete()) {
        outcome.ioError = true;
        outcome.code = G_IO_ERROR_NOT_SUPPORTED;
        outcome.message = gio.loadError;
        return outcome;
    }
    GFile* file = gio.newForPath(path.constData());
    GError* error = nullptr;
    outcome.trashed = gio.trash(file, nullptr, &error) != 0;
    gio.unref(file);
    if (error != nullptr) {
        outcome.ioError = error->domain == gio.ioErrorQuark();
        outcome.code = error->code;
        outcome.message = QString::fromUtf8(error->message);
        gio.freeError(error);
    }
    return outcome;
}

} // namespace vorn
