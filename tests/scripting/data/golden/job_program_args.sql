begin
  dbms_scheduler.create_program(program_name => 'G_PRG'
                               ,program_type => 'STORED_PROCEDURE'
                               ,program_action => 'DEMO.G_LOG'
                               ,number_of_arguments => 2
                               ,enabled => false
                               ,comments => 'Bob''s program');

  dbms_scheduler.define_program_argument(program_name => 'G_PRG'
                                        ,argument_position => 1
                                        ,argument_name => 'MSG'
                                        ,argument_type => 'VARCHAR2'
                                        ,default_value => 'It''s'
                                        ,out_argument => false);

  dbms_scheduler.define_program_argument(program_name => 'G_PRG'
                                        ,argument_position => 2
                                        ,argument_name => 'LVL'
                                        ,argument_type => 'NUMBER'
                                        ,default_value => '1'
                                        ,out_argument => false);

  dbms_scheduler.enable(name => 'G_PRG');
end;
/
