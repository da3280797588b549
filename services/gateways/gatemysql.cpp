// gatemysql: the SQL gateway program for MySQL databases. The gateway frame serves
// the requests; the MySQL layer linked with it does the database work.
#include "kvclient.h"
#include "kvstart.h"
#include "kvsvcmain.h"
#include "sqlgate.h"

int main(int argc, char** argv) {
  KvProgramStart();
  KvDispatch = KvSQLGateDispatch;
  kelmain(argc, argv);
}
