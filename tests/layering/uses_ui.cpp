// Builds only where the windows' code may be used.
#include "ui/base/EventModifiers.h"

int main()
{
    return quillbox::modifierFlagsFromQt(Qt::NoModifier) == 0 ? 0 : 1;
}
