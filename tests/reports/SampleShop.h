#pragma once
#include <QString>
#include <memory>

class TDM;

// The start of a sample program: DATA_FOLDER and OUTPUT_FOLDER read from the command
// line (the usage line printed when they are missing), the output folder made, and the
// data module connected to the shop in DATA_FOLDER as the program itself would be.
class SampleShop {
public:
    SampleShop(int argc, char **argv, const char *usage);
    ~SampleShop();

    bool ready() const { return m_dm != nullptr; }
    const QString &outputFolder() const { return m_out; }

private:
    std::unique_ptr<TDM> m_dm;
    QString m_out;
};
