REM Installs the inventory demo: tables, data and code, spooled to install.lst
SET TIMING OFF
SET SERVEROUTPUT ON SIZE UNLIMITED
DEFINE app = 'INV'
SPOOL install.lst
PROMPT Installing &app into the current schema
/* Every part is called relative to this file,
   whatever the current folder is. */
@@tables
@@code.sql
SHOW ERRORS
EXEC &app._report
SELECT item_name FROM &app._items ORDER BY item_id;
SPOOL OFF
PROMPT Done with &&app
