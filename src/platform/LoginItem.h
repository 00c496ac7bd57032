#pragma once

namespace quillbox {

/// Starting the program when the user logs in. The state is the system's:
/// isRegistered() reads it back every time rather than trusting what was
/// last asked.
class LoginItem
{
public:
    virtual ~LoginItem() = default;
    [[nodiscard]] virtual bool isRegistered() const = 0;
    /// The program starts at the next login; false when that cannot be arranged.
    virtual bool registerItem() = 0;
    /// It no longer does; false when the registration could not be removed.
    virtual bool unregisterItem() = 0;
};

} // namespace quillbox
