// Fuzzes everything that reads outside data for evidence: sealed files (verified against a document,
// opened with the examiner's key), record files, and PDFs (the evidence attached to one, stamping one).
// The first byte picks the reader; the rest is the input. Nothing may crash, and garbage never verifies.
#include <scrivlet/evidence.h>
#include <scrivlet/record_file.h>

#include "evidence/pdf_stamp.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// A test key of the seed corpus's examiner, made for fuzzing alone.
const char kExaminerKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQga7vgH67ZwwnFfVBI
wgz0MYAFnl58UiX6K5dark1lIxOhRANCAAQkg/rKmMFVUrsIWDB/2ZgfhwMuz95/
21Rc2iyP0FsxlYoFiNp7Kvmrud50TrDswrJTGln6jhhVFVDmYyrXs4Iw
-----END PRIVATE KEY-----
)";

// Two pixels, one opaque red and one transparent.
const std::vector<uint8_t> kImage{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
    0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x0c, 0x00, 0x0c, 0xfc,
    0x01, 0xff, 0x5c, 0xfd, 0x14, 0x95, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The document the seed corpus's sealed file was sealed with.
const char kDocument[] = "%PDF-1.4 fuzzing document\n%%EOF\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scrivlet;
  if (size == 0) return 0;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  switch (data[0] % 4) {
    case 0: {
      EvidenceVerification report = verifyEvidence(input, kDocument);
      // A sealed file verifies only when all its digests match: a mutation that keeps them all is
      // possible (JSON spacing), one that verifies against another document is not.
      if (report.valid() && verifyEvidence(input, "another document").valid()) {
        std::fprintf(stderr, "evidence fuzzer: a sealed file verified against any document\n");
        std::abort();
      }
      break;
    }
    case 1:
      if (std::optional<RecordFile> record = openEvidence(input, kExaminerKey, &error); record && !record->strokes)
        std::abort();
      break;
    case 2:
      if (std::optional<RecordFile> record = recordFromJson(input))
        if (!recordFromJson(recordFileToJson(*record))) std::abort();
      break;
    case 3: {
      if (std::optional<std::string> sealed = evidenceAttachedToPdf(input)) verifyEvidence(*sealed, input);
      // Whatever stamps must keep the input as its first bytes and give the attachment back.
      const std::vector<uint8_t> pdf(input.begin(), input.end()), attachment{1, 2, 3};
      auto stamped =
          stampPdf(pdf, kImage, {1, 10, 10, 100, 40}, "a.bin", "application/octet-stream", attachment, &error);
      if (stamped &&
          (!std::equal(pdf.begin(), pdf.end(), stamped->begin()) || pdfAttachment(*stamped, "a.bin") != attachment)) {
        std::fprintf(stderr, "evidence fuzzer: a stamped PDF lost its original bytes or its attachment\n");
        std::abort();
      }
      break;
    }
  }
  return 0;
}
