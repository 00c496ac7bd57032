#pragma once

#include <QString>

#include <optional>

namespace quillbox {

class SearchCorpus;

/// "Search Again In Another Set": which set after the current one, in the
/// order of the list of sets and wrapping round, first holds a text.
namespace NextSetSearch {

/// The position in \a corpus of the first other set with a clipboard whose
/// text or label holds \a searchFor in any case; std::nullopt when no other
/// set does, when there is no other set, or for an empty text.
[[nodiscard]] std::optional<int> find(SearchCorpus &corpus, const QString &searchFor);

} // namespace NextSetSearch

} // namespace quillbox
