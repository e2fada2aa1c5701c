// The picture area's classes, functions and constants in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/picture/picture_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

// The elements are addresses of the records themselves, taken through references that other source
// files define, as picture_io.cpp does for picture_io_class. Those references are no constants
// here, so each must be bound before this array is initialised. A new class in this area needs its
// reference declared in picture_types.h and its address added here, or this part's record will not
// list it.
ClassRecord *const classes[] = {
    &picture_class, &picture_io_class, &picture_avg_hash_class, &font_engine_class, &glyph_info_class};

// The process-wide registry; a missing picture or path saves nothing.
Picture *Loaded(const char *path) {
	// Made before the registry is looked up, so there is a picture to return whatever happens
	// next: new throws rather than giving null, and no later path replaces the pointer.
	auto *picture = new Picture;
	// The registry may be null, in which case the picture stays as its default constructor left
	// it. The answer of Load is dropped as well, so a script cannot tell a failed load by testing
	// for nil: it has to look at the picture it gets, or call Load on the PictureIO object, which
	// returns the bool.
	if (PictureIO *io = GetPictureIO())
		io->Load(*picture, path);
	// The raw pointer is handed over together with the Owned marker in the table below, and no
	// other pointer to the picture is kept here. With Unowned, the marker that GetPictureIO
	// carries for the process's registry, nobody would be left to release it.
	return picture;
}
// The full form of SavePicture, to which the two shorter ones forward, so the null checks stand in
// one place. The three forms take four, three and two parameters, so no two share a count.
bool Saved(Picture *picture, const char *path, const char *codec, const char *parameters) {
	// Asked for on each call and not kept, so a registry that appears or goes away between two
	// calls is noticed.
	PictureIO *io = GetPictureIO();
	// The order matters: && stops at the first null, so the picture is dereferenced only after
	// both pointers have been tested. A null picture or registry gives false, the same answer as a
	// save that the registry reports as failed. The path, codec and parameters go on as they came,
	// null included.
	return picture && io && io->Save(*picture, path, codec, parameters);
}
// Names the codec but gives it no parameters. The null is the same value that the Lua method
// PictureIO.Save uses when its last argument is left out, so both ways of saving hand the registry
// the same thing.
bool SavedWith(Picture *picture, const char *path, const char *codec) { return Saved(picture, path, codec, nullptr); }
// Leaves the codec to the registry too: SavedAny(p, "a.png") becomes Saved(p, "a.png", nullptr,
// nullptr) and then io->Save(*p, "a.png", nullptr, nullptr).
bool SavedAny(Picture *picture, const char *path) { return Saved(picture, path, nullptr, nullptr); }

using PartMembers = NamespaceMembers<Function<"GetPictureIO", &GetPictureIO, Unowned>,
                                     Function<"LoadPicture", &Loaded, Owned>,
                                     FunctionOverloads<"SavePicture", Form<&Saved>, Form<&SavedWith>, Form<&SavedAny>>,
                                     Function<"vx::ComputePictureAvgHash", &ComputePictureAvgHash>,
                                     Constant<"Picture_Gray8", Picture::Gray8>,
                                     Constant<"Picture_Gray16", Picture::Gray16>,
                                     Constant<"Picture_GrayF", Picture::GrayF>,
                                     Constant<"Picture_RGB555", Picture::RGB555>,
                                     Constant<"Picture_RGB565", Picture::RGB565>,
                                     Constant<"Picture_RGB8", Picture::RGB8>,
                                     Constant<"Picture_BGR8", Picture::BGR8>,
                                     Constant<"Picture_RGBA8", Picture::RGBA8>,
                                     Constant<"Picture_BGRA8", Picture::BGRA8>,
                                     Constant<"Picture_ARGB8", Picture::ARGB8>,
                                     Constant<"Picture_ABGR8", Picture::ABGR8>,
                                     Constant<"Picture_RGB16", Picture::RGB16>,
                                     Constant<"Picture_BGR16", Picture::BGR16>,
                                     Constant<"Picture_RGBA16", Picture::RGBA16>,
                                     Constant<"Picture_BGRA16", Picture::BGRA16>,
                                     Constant<"Picture_ARGB16", Picture::ARGB16>,
                                     Constant<"Picture_ABGR16", Picture::ABGR16>,
                                     Constant<"Picture_RGBF", Picture::RGBF>,
                                     Constant<"Picture_BGRF", Picture::BGRF>,
                                     Constant<"Picture_RGBAF", Picture::RGBAF>,
                                     Constant<"Picture_BGRAF", Picture::BGRAF>,
                                     Constant<"Picture_ARGBF", Picture::ARGBF>,
                                     Constant<"Picture_ABGRF", Picture::ABGRF>,
                                     Constant<"Picture_InvalidFormat", Picture::InvalidFormat>,
                                     Constant<"Picture_BrushNone", Picture::BrushNone>,
                                     Constant<"Picture_BrushSolid", Picture::BrushSolid>,
                                     Constant<"Picture_PenNone", Picture::PenNone>,
                                     Constant<"Picture_PenSolid", Picture::PenSolid>,
                                     Constant<"Picture_ButtCap", Picture::ButtCap>,
                                     Constant<"Picture_SquareCap", Picture::SquareCap>,
                                     Constant<"Picture_RoundCap", Picture::RoundCap>,
                                     Constant<"Picture_MiterJoin", Picture::MiterJoin>,
                                     Constant<"Picture_MiterJoinRevert", Picture::MiterJoinRevert>,
                                     Constant<"Picture_RoundJoin", Picture::RoundJoin>,
                                     Constant<"Picture_BevelJoin", Picture::BevelJoin>,
                                     Constant<"Picture_MiterJoinRound", Picture::MiterJoinRound>,
                                     Constant<"Picture_InnerBevel", Picture::InnerBevel>,
                                     Constant<"Picture_InnerMiter", Picture::InnerMiter>,
                                     Constant<"Picture_InnerJag", Picture::InnerJag>,
                                     Constant<"Picture_InnerRound", Picture::InnerRound>,
                                     Constant<"Picture_Nearest", Picture::Nearest>,
                                     Constant<"Picture_Bilinear", Picture::Bilinear>,
                                     Constant<"Picture_Hanning", Picture::Hanning>,
                                     Constant<"Picture_Hamming", Picture::Hamming>,
                                     Constant<"Picture_Hermite", Picture::Hermite>,
                                     Constant<"Picture_Quadric", Picture::Quadric>,
                                     Constant<"Picture_Bicubic", Picture::Bicubic>,
                                     Constant<"Picture_Kaiser", Picture::Kaiser>,
                                     Constant<"Picture_Catrom", Picture::Catrom>,
                                     Constant<"Picture_Mitchell", Picture::Mitchell>,
                                     Constant<"Picture_Spline16", Picture::Spline16>,
                                     Constant<"Picture_Spline36", Picture::Spline36>,
                                     Constant<"Picture_Gaussian", Picture::Gaussian>,
                                     Constant<"Picture_Bessel", Picture::Bessel>,
                                     Constant<"Picture_Sinc36", Picture::Sinc36>,
                                     Constant<"Picture_Sinc64", Picture::Sinc64>,
                                     Constant<"Picture_Sinc256", Picture::Sinc256>,
                                     Constant<"Picture_Lanczos36", Picture::Lanczos36>,
                                     Constant<"Picture_Lanczos64", Picture::Lanczos64>,
                                     Constant<"Picture_Lanczos256", Picture::Lanczos256>,
                                     Constant<"Picture_Blackman36", Picture::Blackman36>,
                                     Constant<"Picture_Blackman64", Picture::Blackman64>,
                                     Constant<"Picture_Blackman256", Picture::Blackman256>>;

} // namespace

// Functions and constants both come from the one PartMembers list, so an entry added there needs
// no change here, while classes are listed by hand in the array above. The designated initialisers
// must keep the order in which NamespaceRecord declares its fields. A const object at namespace
// scope is private to its source file unless an extern declaration comes first, so that
// declaration has to arrive through an included header. Other parts, such as plus_part, use the
// same table name "vx".
const NamespaceRecord picture_part{
    .name = "vx", .functions = PartMembers::functions, .constants = PartMembers::constants, .classes = classes};

} // namespace vx::binding
