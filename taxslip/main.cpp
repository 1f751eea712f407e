// taxslip: issues, cancels, substitutes and prints the NFS-e of one note (see Programa.h).
#include "Programa.h"

int main(int argc, char** argv) { return taxslip::RunTaxslip(argc, argv); }
