// Builds only where the paste code may be used.
#include "core/paste/FieldSplitter.h"

int main()
{
    const QStringList fields = quillbox::FieldSplitter::fieldsOfCharacterSet(
        quillbox::FieldCharacterSet::DecimalDigits, QStringLiteral("1 2"));
    return fields.size() == 2 ? 0 : 1;
}
