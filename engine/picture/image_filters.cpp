/*
 * Maps a picture's filter value to an AGG kernel and fills the caller's table from it; the kernel
 * is a temporary used only during the calculation, so the table alone outlives the call.
 */
#include "engine/picture/image_filters.h"

#include "engine/picture/picture.h"

namespace vx {

void ComputeImageFilterLut(agg::image_filter_lut &lut, int32_t filter) {
	switch (filter) {
	case Picture::Hanning: lut.calculate(agg::image_filter_hanning(), true); return;
	case Picture::Hamming: lut.calculate(agg::image_filter_hamming(), true); return;
	case Picture::Hermite: lut.calculate(agg::image_filter_hermite(), true); return;
	case Picture::Quadric: lut.calculate(agg::image_filter_quadric(), true); return;
	case Picture::Bicubic: lut.calculate(agg::image_filter_bicubic(), true); return;
	case Picture::Kaiser: lut.calculate(agg::image_filter_kaiser(6.33), true); return;
	case Picture::Catrom: lut.calculate(agg::image_filter_catrom(), true); return;
	case Picture::Mitchell: lut.calculate(agg::image_filter_mitchell(1.0 / 3.0, 1.0 / 3.0), true); return;
	case Picture::Spline16: lut.calculate(agg::image_filter_spline16(), true); return;
	case Picture::Spline36: lut.calculate(agg::image_filter_spline36(), true); return;
	case Picture::Gaussian: lut.calculate(agg::image_filter_gaussian(), true); return;
	case Picture::Bessel: lut.calculate(agg::image_filter_bessel(), true); return;
	// The argument is the kernel's radius in source pixels, and the number in the name counts the
	// pixels under its square: radius 3 spans 6 by 6, so 36; 4 gives 64 and 8 gives 256. The
	// Lanczos and Blackman cases follow the same rule.
	case Picture::Sinc36: lut.calculate(agg::image_filter_sinc(3), true); return;
	case Picture::Sinc64: lut.calculate(agg::image_filter_sinc(4), true); return;
	case Picture::Sinc256: lut.calculate(agg::image_filter_sinc(8), true); return;
	case Picture::Lanczos36: lut.calculate(agg::image_filter_lanczos(3), true); return;
	case Picture::Lanczos64: lut.calculate(agg::image_filter_lanczos(4), true); return;
	case Picture::Lanczos256: lut.calculate(agg::image_filter_lanczos(8), true); return;
	case Picture::Blackman36: lut.calculate(agg::image_filter_blackman(3), true); return;
	case Picture::Blackman64: lut.calculate(agg::image_filter_blackman(4), true); return;
	case Picture::Blackman256: lut.calculate(agg::image_filter_blackman(8), true); return;
	// Nearest also ends here and would get bilinear weights, so a caller that wants unfiltered
	// sampling has to branch before calling.
	default: lut.calculate(agg::image_filter_bilinear(), true); return;
	}
}

} // namespace vx
