#include "solver/stations.h"

#include "engine/store.h"

namespace korven {

void clear_stations(Store& store) {
  StationArrays& st = store.stations;
  const int ninc = store.control.NINC;
  for (int j = kFirstStation; j <= ninc + 3; ++j) {
    st.EI[j] = st.Q[j] = st.S[j] = st.T[j] = st.R[j] = st.P[j] = 0.0;
  }
  st.Y[ninc + 2] = st.Y[ninc + 3] = 0.0;
  st.AR[-3] = st.AR[-2] = st.BR[-3] = st.BR[-2] = st.CR[-3] = st.CR[-2] = 0.0;
}

void EISTA(Store&, bool) {}
void apply_hinges(Store&) {}

}  // namespace korven
