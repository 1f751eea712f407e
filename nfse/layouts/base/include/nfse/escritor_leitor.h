#pragma once
// What the provider base needs of a document layout: the writer of one invoice (TNFSeWClass) and the
// reader of one document into an invoice (TNFSeRClass), as the layouts' base defines them.
#include "nfse/gravar_xml.h"
#include "nfse/ler_xml.h"
