#pragma once

#include "platform/LoginItem.h"

namespace quillbox {

/// A login registration in memory; the test may make the system refuse.
class FakeLoginItem final : public LoginItem
{
public:
    [[nodiscard]] bool isRegistered() const override { return registered; }
    bool registerItem() override
    {
        if (refuse)
            return false;
        registered = true;
        return true;
    }
    bool unregisterItem() override
    {
        if (refuse)
            return false;
        registered = false;
        return true;
    }

    bool registered = false;
    bool refuse = false;
};

} // namespace quillbox
