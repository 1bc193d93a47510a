// journal-tool: the command-line companion for the people who keep the data.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "journal-tool: not built yet\n");
    return 2;
}
