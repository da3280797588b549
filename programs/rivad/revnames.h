// The names each of the two revision-2.1 converters gives what it makes on its own,
// so that the other knows them again: docrevup's creator text and the styles it adds
// to every document it writes, and tokv's footnote definition and the region of
// its template choice list. A document taken through both and back again then
// holds them once, not once more for every round.
#pragma once

// The creator docrevup records in every document it writes.
inline constexpr char kRevupCreator[] = "Corvex Pellum*x WP 2.1 filter";
// tokv's footnote definition and its choice list's region, which docrevup turns
// into styles of those names.
inline constexpr char kTokvFootnoteName[] = "footnote";
inline constexpr char kTokvChoiceRegionName[] = "Begin Document";
// The styles docrevup makes for every document besides "Normal": the default
// style and the style of headers and footers.
inline constexpr char kRevupDefaultStyle[] = "Default";
inline constexpr char kRevupHdrFtrStyle[] = "HdrFtr";
