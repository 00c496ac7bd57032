#pragma once

namespace quillbox {

/// The characters a field is made of: a field is a maximal run of them, and
/// everything else only separates fields.
enum class FieldCharacterSet {
    /// Decimal digits of any script (numbers).
    DecimalDigits,
    /// Letters, combining marks and digits (hyphenated fields).
    Alphanumerics,
    /// Everything but U+0020 SPACE (words).
    NonSpace,
};

} // namespace quillbox
