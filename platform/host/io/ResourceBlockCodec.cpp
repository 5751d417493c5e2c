#include "host/io/ResourceBlockCodec.h"

namespace tvrk::host {

ImageResourceBlock ResourceBlockCodec::Decode(ByteReader& r)
{
	ImageResourceBlock block;
	while (!r.AtEnd()) {
		const uint64_t at = r.Offset();
		if (!r.Peek4("8BIM")) {
			if (r.Remaining() < 4)
				r.Fail("truncated: " + std::to_string(r.Remaining()) + " bytes where a resource record starts");
			r.Fail("resource record without its \"8BIM\" signature");
		}
		r.Skip(4);
		ImageResource rec;
		rec.id = r.S16();
		const uint8_t nameLen = r.U8();
		const uint8_t* name = r.Take(nameLen);
		rec.name.assign(reinterpret_cast<const char*>(name), nameLen);
		if ((nameLen + 1) % 2 != 0)
			r.Skip(1);
		const uint32_t size = r.U32();
		if (size > r.Remaining())
			r.FailAt(at, "resource " + std::to_string(rec.id) + " declares " + std::to_string(size) +
					" bytes, " + std::to_string(r.Remaining()) + " remain");
		const uint8_t* data = r.Take(size);
		rec.data.assign(data, data + size);
		if (rec.id >= ImageResourceBlock::kPluginBase && size < 4)
			r.FailAt(at, "plug-in resource " + std::to_string(rec.id) + " too short for its type");
		if (size % 2 != 0 && !r.AtEnd() && !r.Peek4("8BIM"))
			r.Skip(1);
		block.Records().push_back(std::move(rec));
	}
	return block;
}

void ResourceBlockCodec::EncodeRecord(const ImageResource& rec, ByteWriter& w)
{
	w.Tag("8BIM");
	w.U16(uint16_t(rec.id));
	const size_t n = rec.name.size() > 255 ? 255 : rec.name.size();
	w.U8(uint8_t(n));
	w.Raw(rec.name.data(), n);
	if ((n + 1) % 2 != 0)
		w.U8(0);
	w.U32(uint32_t(rec.data.size()));
	w.Raw(rec.data);
	if (rec.data.size() % 2 != 0)
		w.U8(0);
}

void ResourceBlockCodec::Encode(const ImageResourceBlock& block, ByteWriter& w)
{
	for (const auto& rec : block.Records())
		EncodeRecord(rec, w);
}

} // namespace tvrk::host
