// Must not build: the core may not use widgets.
#include <QtWidgets/QWidget>

int main()
{
    QWidget widget;
    widget.show();
    return 0;
}
