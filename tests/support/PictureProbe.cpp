// Loads one picture the way the program does and reports what it cost, so that a test
// can measure the memory a file takes in a process of its own:
// picture_probe BASE-FOLDER PICTURE prints "LOADED PEAK-KB" (LOADED 1 or 0; the peak
// resident memory of the process in kilobytes). BASE-FOLDER holds dll/ifPNG.spi.

#include "browse/Browser.h"
#include "core/ProgramContext.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    vorn::test::FakeWindow window;
    vorn::test::RecordingPrompts prompts;
    vorn::ProgramContext context(args[1], args[1], prompts);
    vorn::Browser browser(context, window);
    browser.LoadPlugins();
    browser.Display().Resize(QSize(64, 48));
    browser.LoadImage(args[2]);
    browser.WaitForPicture();
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %ld\n", browser.Picture1().IsEmpty() ? 0 : 1, usage.ru_maxrss);
    return 0;
}
