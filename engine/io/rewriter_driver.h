#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/driver.h"
#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>

namespace vx::io {

// Hands each path on to another driver after putting it into a pattern: every "%path%" of the
// pattern becomes the requested path ("data/%path%" turns scene.xml into data/scene.xml). The
// handles it opens are the inner driver's own.
class Rewriter : public Driver {
public:
	Rewriter(Driver *inner, const char *pattern) : inner(inner), pattern(pattern) {}

	string Rewrite(const string &path) const;

	uint32_t GetCaps() const override { return inner->GetCaps(); }
	Handle *Open(const string &path, Mode mode = ModeRead) override { return inner->Open(Rewrite(path), mode); }
	Handle *OpenReplacement(const string &path) override { return inner->OpenReplacement(Rewrite(path)); }
	void Close(Handle &handle) override { inner->Close(handle); }
	bool Owns(const Handle &handle) const override { return inner->Owns(handle); }
	bool Delete(const string &path) override { return inner->Delete(Rewrite(path)); }
	bool MkDir(const string &path) override { return inner->MkDir(Rewrite(path)); }

	int64_t Tell(Handle &handle) override { return inner->Tell(handle); }
	int Seek(Handle &handle, int64_t offset, SeekRef ref = SeekCurrent) override {
		return inner->Seek(handle, offset, ref);
	}
	size_t Read(Handle &handle, void *destination, size_t count) override {
		return inner->Read(handle, destination, count);
	}
	size_t Write(Handle &handle, const void *source, size_t count) override {
		return inner->Write(handle, source, count);
	}
	bool Commit(Handle &handle) override { return inner->Commit(handle); }
	bool Identify(Handle &handle, FileIdentity &identity) override { return inner->Identify(handle, identity); }

private:
	shared_ptr<Driver> inner;
	string pattern;
};

} // namespace vx::io
