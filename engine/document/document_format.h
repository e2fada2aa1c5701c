#pragma once

namespace vx {

// The forms a document can take on disk. Unknown asks the factories to decide from the path or text.
enum DocumentFormat : int {
	DocumentFormatUnknown = 0,
	DocumentFormatXML = 1,
	DocumentFormatJSON = 2,
	DocumentFormatBinary = 3,
};

} // namespace vx
