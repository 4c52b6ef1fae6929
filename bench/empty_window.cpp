// The baseline for start-up: an empty Qt window of the program's size, started the
// same way as the program.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1280, 900);
    window.show();
    return QApplication::exec();
}
