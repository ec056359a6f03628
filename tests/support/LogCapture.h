#pragma once
// Opens the diagnostic log in the test's own APPDATA and hands back the message lines written
// since the last look, without their " Data : " prefix, so tests can compare what was logged.
// Take gives the flow's fixed lines alone, as log readers that look for them see the log;
// TakeWithDetails gives the detail lines between them too.
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vrp::test {

class LogCapture {
public:
    // app_data: the folder APPDATA points to (TestEnvironment::AppData()).
    explicit LogCapture(std::wstring app_data) : folder_(std::filesystem::path(app_data) / L"VerranoPublisherLog") {
        OpenDiagnosticLog();
    }
    ~LogCapture() { CloseDiagnosticLog(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The fixed lines since the last look; the log goes on in a fresh file.
    std::vector<std::string> Take() {
        std::vector<std::string> lines = TakeWithDetails();
        const std::string mark(std::begin(kLogDetailMark), std::end(kLogDetailMark) - 1);
        std::erase_if(lines, [&](const std::string& line) { return line.rfind(mark, 0) == 0; });
        return lines;
    }

    // Every message since the last look, detail lines included.
    std::vector<std::string> TakeWithDetails() {
        CloseDiagnosticLog();
        std::vector<std::string> lines;
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (const auto& file : std::filesystem::directory_iterator(folder_, ignored)) files.push_back(file.path());
        for (const auto& file : files) {
            {
                std::ifstream in(file, std::ios::binary);
                std::string line;
                while (std::getline(in, line)) {
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    if (line.rfind(" Data : ", 0) == 0) lines.push_back(line.substr(8));
                }
            }
            std::filesystem::remove(file, ignored);
        }
        OpenDiagnosticLog();
        return lines;
    }

private:
    std::filesystem::path folder_;
};

}  // namespace vrp::test
