// Must build: the control case, so a failure above means the rule held.
#include "platform/PasteboardItem.h"

int main()
{
    quillbox::PasteboardItem item;
    return item.isEmpty() ? 0 : 1;
}
