#include "tests/support/extraction/LabelledPhotos.h"

#include "platform/pdf/PdfDocument.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/extraction/ImageFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace orrinel::testing {
namespace {

Bitmap noise(int width, int height, Bitmap::Format format, bool gaussian, unsigned seed) {
    Bitmap picture{width, height, format, {}};
    picture.pixels.resize(static_cast<size_t>(picture.bytesPerRow()) * height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> uniform(0, 255);
    std::normal_distribution<double> normal(128, 50);
    for (auto& sample : picture.pixels) {
        sample = static_cast<uint8_t>(gaussian ? std::clamp(normal(random), 0.0, 255.0) : uniform(random));
    }
    return picture;
}

// A page of an invoice as a scanner gives it: rendered at 150 dots per inch, with specks of dust if asked.
Bitmap invoiceScan(const std::vector<std::string>& lines, bool specks) {
    TemporaryFolder folder;
    PdfWriter pdf;
    pdf.addTextPage(lines);
    pdf.write(folder.file("invoice.pdf"));
    auto document = PdfDocument::open(folder.file("invoice.pdf"));
    auto page = document ? document->renderPage(0, 1240, 1754) : std::nullopt;
    if (!page) {
        throw std::runtime_error("could not render an invoice");
    }
    if (specks) {
        std::mt19937 random(11);
        std::uniform_int_distribution<size_t> at(0, page->pixels.size() - 1);
        for (int speck = 0; speck < 20000; ++speck) {
            page->pixels[at(random)] = 0;
        }
    }
    return *page;
}

} // namespace

std::vector<LabelledPhoto> labelledPhotos(const std::filesystem::path& folder,
                                          const std::filesystem::path& madeFolder) {
    std::vector<LabelledPhoto> photos;
    std::ifstream labels(folder / "labels.tsv");
    if (!labels) {
        throw std::runtime_error("no labels.tsv in " + folder.string());
    }
    std::string line;
    while (std::getline(labels, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string file, people, cat;
        std::getline(fields, file, '\t');
        std::getline(fields, people, '\t');
        std::getline(fields, cat, '\t');
        if (!std::filesystem::is_regular_file(folder / file)) {
            throw std::runtime_error("no " + file + " in " + folder.string());
        }
        photos.push_back(
            {file, folder / file, people != "no", people == "facing", cat != "no", cat == "facing"});
    }
    const std::vector<std::string> invoice = {"Rechnung Nr. 2026-0415",
                                              "Muster AG, Bahnhofstrasse 1, 8001 Zuerich",
                                              "",
                                              "Beratung 12 Std.   1'800.00",
                                              "Reisekosten          240.00",
                                              "MWST 8.1 %           165.24",
                                              "Total CHF          2'205.24",
                                              "",
                                              "Zahlbar innert 30 Tagen"};
    const std::vector<std::string> english = {
        "INVOICE 7731",           "Acme Supplies Ltd",     "", "Paper, 10 reams  45.00",
        "Toner, 2        120.00", "Total GBP      165.00", "", "Thank you for your order"};
    // Scans as a scanner saves them; noise both lossless and as a camera would save it.
    const std::vector<std::pair<std::string, Bitmap>> made = {
        {"invoice-scan.png", invoiceScan(invoice, false)},
        {"dusty-invoice-scan.jpg", invoiceScan(english, true)},
        {"colour-noise-640x480.png", noise(640, 480, Bitmap::Format::rgb, false, 1)},
        {"grey-noise-512x512.png", noise(512, 512, Bitmap::Format::gray, false, 2)},
        {"gaussian-noise-1024x768.jpg", noise(1024, 768, Bitmap::Format::gray, true, 3)},
        {"colour-noise-4000x3000.jpg", noise(4000, 3000, Bitmap::Format::rgb, false, 4)}};
    for (const auto& [file, picture] : made) {
        writePicture(madeFolder / file, picture);
        photos.push_back({file + " (made here)", madeFolder / file});
    }
    return photos;
}

} // namespace orrinel::testing
