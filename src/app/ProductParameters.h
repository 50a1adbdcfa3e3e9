// The product parameters of a recording: parameters 1-5 are the configured texts, parameters 6-10
// are asked at every start (the configured text is the question). Their values become parts of the
// data file names and stand in the file headers and the monitoring report.
#pragma once

namespace app {
class Station;

// Sets the ten values of this recording (st.rec.prodParaBuf) from the product parameters dialog.
// 1: all set; 0: a fixed parameter holds a refused sign (the operator has been told), or the start
// was stopped while a question was due.
int InitProductParameters(Station& st);

// Commit of parameter n's text field: the settings follow the field; a refused sign is reported.
int CBF_StringProdPara(Station& st, int n);

// Connects the ten text fields to CBF_StringProdPara (once, at start-up).
void WireProductParameters(Station& st);

} // namespace app
