// Stands in for an installed or published main program: carries a version like the real
// one and, when started, writes "executado.txt" with it beside itself.
#include "ProgramVersion.h"
#include <fstream>
#include <string>

[[gnu::used]] static const char kMarker[] = TARVELO_VERSION_MARKER(FAKE_VERSION);

int main(int, char **argv)
{
    std::string self = argv[0];
    const auto slash = self.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
    std::ofstream(folder + "executado.txt") << (kMarker + sizeof("TARVELO_VERSAO=") - 1) << "\n";
    return 0;
}
