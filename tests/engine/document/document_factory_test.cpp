#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/document_factory.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/document/xml_document_reader.h"
#include "engine/document/xml_document_writer.h"

#include <gtest/gtest.h>

#include "tests/engine/document/document_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::MemoryFiles;
using test::RecordedLog;
using Lines = std::vector<std::string>;

TEST(DocumentFactory, ReadFormatFollowsTheExtensionThenTheFirstBytes) {
	MemoryFiles files;
	RecordedLog log;
	files.Put("data/json_inside.bin", "{}");
	files.Put("magic.dat", "NBIN\0\0\0\0");
	files.Put("almost.dat", "NBIX");
	files.Put("spaced.dat", " {}");
	files.Put("brace.dat", "{");
	files.Put("braces.dat", "{}");
	files.Put("angle.dat", "<a/>");
	files.Put("bom.dat", "\xef\xbb\xbf{}");
	files.Put("noext", "<x/>");
	struct Case {
		const char *path;
		DocumentFormat format;
	} cases[] = {
	    {"absent/UPPER.XML", DocumentFormatXML}, // decided without opening the file
	    {"absent/a.Json", DocumentFormatJSON},
	    {"data/json_inside.bin", DocumentFormatBinary}, // the extension wins over the content
	    {"magic.dat", DocumentFormatBinary},
	    {"almost.dat", DocumentFormatUnknown},
	    {"spaced.dat", DocumentFormatUnknown},
	    {"brace.dat", DocumentFormatUnknown},
	    {"braces.dat", DocumentFormatJSON},
	    {"angle.dat", DocumentFormatXML},
	    {"bom.dat", DocumentFormatUnknown},
	    {"noext", DocumentFormatXML},
	};
	for (const Case &c : cases)
		EXPECT_EQ(GetDocumentReadFormat(string(c.path)), c.format) << c.path;
	EXPECT_TRUE(log.Take().empty());

	EXPECT_EQ(GetDocumentReadFormat(string("absent.dat")), DocumentFormatUnknown);
	EXPECT_EQ(log.Take(), Lines{"error|Unable to determine document 'absent.dat' type, file not found"});

	// A path with the extension bin holding JSON is read as binary, and the load fails.
	EXPECT_EQ(DocumentReaderFromPath(string("data/json_inside.bin"), DocumentFormatUnknown), nullptr);
	EXPECT_EQ(log.Take(), Lines{"error|DocumentReaderFromPath(data/json_inside.bin) failed to load document"});
}

TEST(DocumentFactory, WriteFormatFollowsTheExtensionOnly) {
	struct Case {
		const char *path;
		DocumentFormat format;
	} cases[] = {
	    {"a.bin", DocumentFormatBinary}, {"a.GEO", DocumentFormatBinary}, {"a.xml", DocumentFormatXML},
	    {"a.json", DocumentFormatJSON},  {"a.txt", DocumentFormatJSON},   {"dir.d/name", DocumentFormatJSON},
	};
	for (const Case &c : cases)
		EXPECT_EQ(GetDocumentWriteFormat(string(c.path)), c.format) << c.path;
}

TEST(DocumentFactory, NewWritersAndReadersMatchTheFormat) {
	MemoryFiles files;
	RecordedLog log;
	std::unique_ptr<IDocumentWriter> writer;
	writer.reset(NewDocumentWriter(string("a.txt"), DocumentFormatUnknown));
	EXPECT_TRUE(dynamic_cast<JSONDocumentWriter *>(writer.get()));
	writer.reset(NewDocumentWriter(string("a.geo"), DocumentFormatUnknown));
	EXPECT_TRUE(dynamic_cast<BinaryDocumentWriter *>(writer.get()));
	writer.reset(NewDocumentWriter(string("a.json"), DocumentFormatXML));
	EXPECT_TRUE(dynamic_cast<XMLDocumentWriter *>(writer.get()));
	writer.reset(NewDocumentWriter(string("a.json"), DocumentFormat(7)));
	EXPECT_TRUE(dynamic_cast<XMLDocumentWriter *>(writer.get()));

	std::unique_ptr<IDocumentReader> reader;
	reader.reset(NewDocumentReader(string("a.json"), DocumentFormatUnknown));
	EXPECT_TRUE(dynamic_cast<JSONDocumentReader *>(reader.get()));
	reader.reset(NewDocumentReader(string("a.xml"), DocumentFormatBinary));
	EXPECT_TRUE(dynamic_cast<BinaryDocumentReader *>(reader.get()));
	reader.reset(NewDocumentReader(string("a.bin"), DocumentFormatXML));
	EXPECT_TRUE(dynamic_cast<XMLDocumentReader *>(reader.get()));
	reader.reset(NewDocumentReader(string("a.xml"), DocumentFormat(7)));
	EXPECT_EQ(reader, nullptr);
	EXPECT_TRUE(log.Take().empty());
}

TEST(DocumentFactory, ReaderFromPathLoadsOrLogsWhyNot) {
	MemoryFiles files;
	RecordedLog log;
	files.Put("doc.dat", "{\"a\": 1}");
	std::unique_ptr<IDocumentReader> reader(DocumentReaderFromPath(string("doc.dat"), DocumentFormatUnknown));
	ASSERT_NE(reader, nullptr);
	int value = 0;
	EXPECT_TRUE(reader->ReadInt("a", value));
	EXPECT_TRUE(log.Take().empty());

	EXPECT_EQ(DocumentReaderFromPath(string("missing.json"), DocumentFormatUnknown), nullptr);
	EXPECT_EQ(log.Take(), Lines{"error|DocumentReaderFromPath(missing.json) failed to load document"});

	EXPECT_EQ(DocumentReaderFromPath(string("missing.dat"), DocumentFormatUnknown), nullptr);
	EXPECT_EQ(log.Take(), (Lines{"error|Unable to determine document 'missing.dat' type, file not found",
	                             "error|DocumentReaderFromPath(missing.dat) failed to load document"}));
}

TEST(DocumentFactory, ReaderFromStringTakesXMLAndJSONOnly) {
	RecordedLog log;
	std::unique_ptr<IDocumentReader> reader(DocumentReaderFromString(string("{\"a\": 1}"), DocumentFormatUnknown));
	EXPECT_TRUE(dynamic_cast<JSONDocumentReader *>(reader.get()));
	reader.reset(DocumentReaderFromString(string("<Document a=\"1\"/>"), DocumentFormatUnknown));
	ASSERT_TRUE(dynamic_cast<XMLDocumentReader *>(reader.get()));
	int value = 0;
	EXPECT_TRUE(reader->ReadInt("a", value));
	reader.reset(DocumentReaderFromString(string("{\"a\": 1}"), DocumentFormatJSON));
	EXPECT_NE(reader, nullptr);
	EXPECT_TRUE(log.Take().empty());

	// Parse failures return null quietly.
	EXPECT_EQ(DocumentReaderFromString(string("{\"a\": 1"), DocumentFormatUnknown), nullptr);
	EXPECT_EQ(DocumentReaderFromString(string("<a>"), DocumentFormatXML), nullptr);
	EXPECT_TRUE(log.Take().empty());

	struct Case {
		const char *text;
		int format;
		const char *line;
	} cases[] = {
	    {"[1]", DocumentFormatUnknown, "debug|Cannot load document format 0 from a string"},
	    {"", DocumentFormatUnknown, "debug|Cannot load document format 0 from a string"},
	    {"NBIN", DocumentFormatBinary, "debug|Cannot load document format 3 from a string"},
	    {"{}", 7, "debug|Cannot load document format 7 from a string"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(DocumentReaderFromString(string(c.text), DocumentFormat(c.format)), nullptr) << c.text;
		EXPECT_EQ(log.Take(), Lines{c.line}) << c.text;
	}
}

} // namespace
} // namespace vx
