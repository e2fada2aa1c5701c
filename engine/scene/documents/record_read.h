#pragma once

namespace vx::core {

// A component whose setters rebuild something from several of its fields: a document read sets
// the fields one by one (plain values first, grouped fields after) between these two calls, so
// that the component rebuilds once, from its whole record.
class RecordRead {
public:
	virtual void BeginRead() = 0;
	virtual void EndRead() = 0;

protected:
	~RecordRead() = default;
};

} // namespace vx::core
