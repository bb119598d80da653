begin
  dbms_scheduler.create_program(program_name => 'G_PRG_BLOCK'
                               ,program_type => 'PLSQL_BLOCK'
                               ,program_action => 'begin' || CHR(10) || 
                                                  '  g_log(''It''''s a block'', 2);' || CHR(10) || 
                                                  'end;'
                               ,number_of_arguments => 0
                               ,enabled => true
                               ,comments => 'Two' || CHR(10) || 
                                            'lines');
end;
/
