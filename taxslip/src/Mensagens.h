#pragma once
// The kinds of the messages the issuing program shows (the worker reports with them).
namespace taxslip {

enum TTipoMensagem { tmErro, tmAviso, tmSucesso, tmDesconhecido, tmVazia };

}  // namespace taxslip
