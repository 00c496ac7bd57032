// Builds only where the store may be used.
#include "core/store/SetsInfo.h"

int main()
{
    return quillbox::SetsInfo::fresh().sets.size() == 1 ? 0 : 1;
}
